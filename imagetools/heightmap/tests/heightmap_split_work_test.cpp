// Sharing a range out among threads: every item once, in runs, on at most
// the threads asked for.
#include "heightmap/split_work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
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
        SplitWork(c.threads, c.count, [&](unsigned part, size_t begin, size_t end) {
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

} // namespace
