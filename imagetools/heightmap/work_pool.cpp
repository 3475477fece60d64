// The threads of a work_pool: started once, woken for each call, joined
// when the pool goes.
#include "heightmap/work_pool.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace {

// Helper index's life: each call that gives it a part, until the pool stops.
// seen is the last call handed out before it started.
void serve(work_pool& pool, unsigned index, uint64_t seen)
{
    std::unique_lock<std::mutex> hold(pool.lock);
    for (;;) {
        pool.wake.wait(hold, [&] { return pool.stopping || pool.call != seen; });
        if (pool.stopping)
            return;
        seen = pool.call;
        if (index >= pool.helping)
            continue;
        const part_work& work = *pool.work;
        const size_t count = pool.count;
        const unsigned parts = pool.parts, part = index + 1;
        hold.unlock();
        work(part, count * part / parts, count * (part + 1) / parts);
        hold.lock();
        if (--pool.running == 0)
            pool.finished.notify_one();
    }
}

} // namespace

work_pool::~work_pool()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& t : helpers)
        t.join();
}

unsigned StartHelpers(work_pool& pool, unsigned wanted)
{
    try {
        pool.helpers.reserve(wanted);
        while (pool.helpers.size() < wanted)
            pool.helpers.emplace_back(serve, std::ref(pool), unsigned(pool.helpers.size()), pool.call);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    return unsigned(std::min<size_t>(wanted, pool.helpers.size()));
}

void HandOut(work_pool& pool, const part_work& work, size_t count, unsigned parts, unsigned helping)
{
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        pool.call++;
        pool.work = &work;
        pool.count = count;
        pool.parts = parts;
        pool.helping = helping;
        pool.running = helping;
    }
    pool.wake.notify_all();
}

void WaitForHelpers(work_pool& pool)
{
    std::unique_lock<std::mutex> hold(pool.lock);
    pool.finished.wait(hold, [&] { return pool.running == 0; });
    pool.work = nullptr;
}
