// Threads kept for SplitWork, so that call after call runs its parts on the
// same threads in place of starting new ones.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using part_work = std::function<void(unsigned part, size_t begin, size_t end)>;

// Up to threads - 1 helpers beside the calling thread, helper i running
// part i + 1 of a call. They are started when a call first needs them (none
// for a single part) and joined when the pool goes. The owner makes one
// call at a time; a pool cannot be copied.
struct work_pool {
    explicit work_pool(unsigned thread_count) : threads(thread_count) {}
    ~work_pool();
    work_pool(const work_pool&) = delete;
    work_pool& operator=(const work_pool&) = delete;

    unsigned threads;
    std::vector<std::thread> helpers;
    std::mutex lock; // guards what follows
    std::condition_variable wake, finished;
    uint64_t call = 0; // how many calls were handed out
    const part_work* work = nullptr;
    size_t count = 0;
    unsigned parts = 0;
    unsigned helping = 0; // the helpers that run a part of this call
    unsigned running = 0; // of those, the ones not done yet
    bool stopping = false;
};

// Starts helpers until there are wanted of them, stopping at the first
// that cannot be started (no thread, no memory); returns how many there are.
unsigned StartHelpers(work_pool& pool, unsigned wanted);

// Hands parts 1 .. helping of count items in parts parts to the first
// helping helpers, which must be there.
void HandOut(work_pool& pool, const part_work& work, size_t count, unsigned parts, unsigned helping);

// Returns once the helpers of the last call have done their parts.
void WaitForHelpers(work_pool& pool);
