// Work over a range of items shared out among threads: each part a run of
// consecutive items, the first part on the calling thread.
#pragma once

#include <cstddef>
#include <functional>

// Calls work(part, begin, end) for parts 0 .. parts - 1 that together cover
// [0, count) in order, parts being at most threads (and at least one); the
// calls run at the same time. A part whose thread cannot be started runs on
// the calling thread after the first. Returns once every part is done.
void SplitWork(unsigned threads, size_t count,
               const std::function<void(unsigned part, size_t begin, size_t end)>& work);

// How many parts SplitWork makes of count items on threads threads.
unsigned WorkParts(unsigned threads, size_t count);
