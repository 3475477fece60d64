// Sharing a range of items out among threads.
#include "heightmap/split_work.h"

#include <algorithm>

// At least 1 even for no items, which keeps the division in SplitWork defined; 8 threads and 3
// items give 3 parts.
unsigned WorkParts(unsigned threads, size_t count)
{
    return unsigned(std::max<size_t>(1, std::min<size_t>(threads, count)));
}

void SplitWork(work_pool& pool, size_t count, const part_work& work)
{
    const unsigned parts = WorkParts(pool.threads, count);
    // Bounds differ by at most one item in size: 10 items in 4 parts start at 0, 2, 5 and 7.
    auto begin_of = [&](unsigned part) { return count * part / parts; };
    const unsigned helping = parts > 1 ? StartHelpers(pool, parts - 1) : 0;
    if (helping > 0)
        HandOut(pool, work, count, parts, helping);
    try {
        work(0, 0, begin_of(1));
        // Parts beyond the helpers that could be had run here, one after another.
        for (unsigned part = helping + 1; part < parts; part++)
            work(part, begin_of(part), begin_of(part + 1));
    } catch (...) {
        WaitForHelpers(pool); // they still use work
        throw;
    }
    WaitForHelpers(pool);
}
