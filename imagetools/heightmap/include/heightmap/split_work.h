// Work over a range of items shared out among threads: each part a run of
// consecutive items, the first part on the calling thread.
#pragma once

#include "heightmap/work_pool.h"

#include <cstddef>

// Calls work(part, begin, end) for parts 0 .. parts - 1 that together cover
// [0, count) in order, parts being at most pool.threads (and at least one);
// the calls run at the same time on the pool's helpers. A part whose helper
// cannot be started runs on the calling thread after the first. Returns
// once every part is done.
void SplitWork(work_pool& pool, size_t count, const part_work& work);

// How many parts SplitWork makes of count items on threads threads.
unsigned WorkParts(unsigned threads, size_t count);
