// Sharing a range out among threads: every item once, in runs, on at most
// the threads asked for.
#include "heightmap/split_work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(HeightmapSplitWork, EveryItemOnceInAtMostTheThreadsAsked)
{
    struct split_case {
        unsigned threads;
        size_t count;
        unsigned parts;
    } cases[] = {{1, 10, 1}, {2, 10, 2}, {3, 10, 3}, {8, 3, 3}, {4, 1, 1}, {0, 5, 1}, {2, 0, 1}};
    for (const split_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.count) + " items");
        EXPECT_EQ(WorkParts(c.threads, c.count), c.parts);
        std::vector<std::atomic<int>> seen(c.count);
        std::mutex lock;
        std::vector<std::vector<size_t>> runs(c.parts);
        work_pool pool(c.threads);
        SplitWork(pool, c.count, [&](unsigned part, size_t begin, size_t end) {
            std::lock_guard<std::mutex> hold(lock);
            ASSERT_LT(part, c.parts);
            runs[part] = {begin, end};
            for (size_t i = begin; i < end; i++)
                seen[i]++;
        });
        for (size_t i = 0; i < c.count; i++)
            EXPECT_EQ(seen[i].load(), 1) << i;
        // Parts in order, each beginning where the one before ends.
        size_t next = 0;
        for (const std::vector<size_t>& run : runs) {
            ASSERT_EQ(run.size(), 2u);
            EXPECT_EQ(run[0], next);
            next = run[1];
        }
        EXPECT_EQ(next, c.count);
    }
}

// One pool, calls of 3, 2, 1 and 3 parts: the first part on the caller,
// each other part on the same helper call after call, a single part on no
// helper at all, and an idle helper taking its part again later.
TEST(HeightmapSplitWork, ThePoolsHelpersServeCallAfterCall)
{
    const std::thread::id caller = std::this_thread::get_id();
    work_pool pool(3);
    SplitWork(pool, 1, [&](unsigned, size_t, size_t) { EXPECT_EQ(std::this_thread::get_id(), caller); });
    EXPECT_TRUE(pool.helpers.empty());
    std::vector<std::thread::id> first(3);
    for (size_t count : {10, 2, 1, 10, 3}) {
        SCOPED_TRACE(std::to_string(count) + " items");
        std::vector<std::thread::id> ran(3);
        std::vector<int> seen(count);
        SplitWork(pool, count, [&](unsigned part, size_t begin, size_t end) {
            ran[part] = std::this_thread::get_id();
            for (size_t i = begin; i < end; i++)
                seen[i]++;
        });
        EXPECT_EQ(std::vector<int>(count, 1), seen);
        EXPECT_EQ(ran[0], caller);
        for (unsigned part = 1; part < WorkParts(3, count); part++) {
            EXPECT_NE(ran[part], caller) << part;
            if (first[part] == std::thread::id())
                first[part] = ran[part];
            EXPECT_EQ(ran[part], first[part]) << part;
        }
        EXPECT_EQ(pool.helpers.size(), 2u);
    }
}

// An exception from the caller's part comes out once the helpers are done
// with theirs, and the pool serves the next call.
TEST(HeightmapSplitWork, TheCallersExceptionWaitsForTheHelpers)
{
    work_pool pool(2);
    std::atomic<bool> helper_done{false};
    EXPECT_THROW(SplitWork(pool, 2,
                           [&](unsigned part, size_t, size_t) {
                               if (part == 0)
                                   throw std::runtime_error("part 0");
                               std::this_thread::yield();
                               helper_done = true;
                           }),
                 std::runtime_error);
    EXPECT_TRUE(helper_done.load());
    std::atomic<int> parts{0};
    SplitWork(pool, 2, [&](unsigned, size_t, size_t) { parts++; });
    EXPECT_EQ(parts.load(), 2);
}

} // namespace
