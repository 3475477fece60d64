// Sharing a range of items out among threads.
#include "heightmap/split_work.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

unsigned WorkParts(unsigned threads, size_t count)
{
    // At least one part, even for no items or no threads, so begin_of never divides by 0.
    return unsigned(std::max<size_t>(1, std::min<size_t>(threads, count)));
}

void SplitWork(unsigned threads, size_t count,
               const std::function<void(unsigned part, size_t begin, size_t end)>& work)
{
    const unsigned parts = WorkParts(threads, count);
    // Each part ends where the next begins: 10 items in 4 parts start at 0, 2, 5 and 7.
    auto begin_of = [&](unsigned part) { return count * part / parts; };
    std::vector<std::thread> started;
    std::vector<unsigned> left; // parts whose thread did not start
    try {
        // Reserved up front so that noting a part in left cannot throw while threads run;
        // destroying an unjoined thread ends the process.
        started.reserve(parts);
        left.reserve(parts);
    } catch (const std::bad_alloc&) {
        for (unsigned part = 0; part < parts; part++)
            work(part, begin_of(part), begin_of(part + 1));
        return;
    }
    for (unsigned part = 1; part < parts; part++) {
        try {
            started.emplace_back(work, part, begin_of(part), begin_of(part + 1));
        } catch (const std::system_error&) {
            left.push_back(part);
        }
    }
    // The calling thread takes part 0 itself, then the parts without a thread.
    work(0, 0, begin_of(1));
    for (unsigned part : left)
        work(part, begin_of(part), begin_of(part + 1));
    for (std::thread& t : started)
        t.join();
}
