// A decoding thread feeding the caller batches of rows through a few
// buffers: the decoder fills a free one, the caller empties a full one.
#include "toolio/read_ahead.h"
#include "pngio/parallel_deflate.h"
#include "i18n/i18n.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr size_t batch_bytes = 128 * 1024;
constexpr size_t buffers = 4;

struct batch {
    std::vector<unsigned char> rows;
    uint32_t count = 0;
};

struct pipe {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<batch*> free, full;
    bool done = false, stop = false;
    png_status status;
};

// The decoding thread: fills free batches until the rows run out, the
// source fails or the caller stops.
void decode(png_source& source, pipe& p, uint32_t per_batch)
{
    uint32_t height = source.format.height;
    png_status status;
    for (uint32_t y = 0; y < height && status.ok();) {
        batch* b;
        {
            std::unique_lock<std::mutex> hold(p.lock);
            p.changed.wait(hold, [&] { return p.stop || !p.free.empty(); });
            if (p.stop)
                return;
            b = p.free.front();
            p.free.pop_front();
        }
        b->count = std::min(per_batch, height - y);
        status = png_read_rows(source.stream, b->rows.data(), b->count);
        y += b->count;
        std::lock_guard<std::mutex> hold(p.lock);
        if (status.ok())
            p.full.push_back(b);
        p.changed.notify_all();
    }
    if (status.ok())
        status = png_close_read(source.stream);
    std::lock_guard<std::mutex> hold(p.lock);
    p.status = status;
    p.done = true;
    p.changed.notify_all();
}

// Stops and joins the decoding thread on every way out.
struct decoder_thread {
    pipe& p;
    std::thread thread;
    ~decoder_thread()
    {
        {
            std::lock_guard<std::mutex> hold(p.lock);
            p.stop = true;
        }
        p.changed.notify_all();
        if (thread.joinable())
            thread.join();
    }
};

// Without a second thread: decode a batch, hand it on, and so on.
bool read_in_turn(png_source& source, batch& b, uint32_t per_batch,
                  const std::function<void(const unsigned char* rows, uint32_t count)>& take)
{
    png_status status;
    for (uint32_t y = 0; y < source.format.height && status.ok(); y += b.count) {
        b.count = std::min(per_batch, source.format.height - y);
        status = png_read_rows(source.stream, b.rows.data(), b.count);
        if (status.ok())
            take(b.rows.data(), b.count);
    }
    if (status.ok())
        status = png_close_read(source.stream);
    if (!status.ok())
        report_source_failure(source, status);
    return status.ok();
}

} // namespace

bool read_rows_ahead(png_source& source,
                     const std::function<void(const unsigned char* rows, uint32_t count)>& take)
{
    size_t row_bytes = 0;
    format_row_bytes(source.format, row_bytes);
    uint32_t per_batch =
        uint32_t(std::clamp<size_t>(batch_bytes / std::max<size_t>(row_bytes, 1), 1, source.format.height));
    // LC_THREADS=1 asks for one thread in all; a source of one batch has
    // nothing to overlap.
    const bool in_turn = deflate_threads() <= 1 || per_batch >= source.format.height;
    pipe p;
    std::vector<batch> pool(in_turn ? 1 : buffers);
    try {
        for (batch& b : pool) {
            b.rows.resize(per_batch * row_bytes);
            p.free.push_back(&b);
        }
    } catch (const std::bad_alloc&) {
        fputs(_("Out of memory\n"), stderr);
        return false;
    }
    if (in_turn)
        return read_in_turn(source, pool.front(), per_batch, take);
    decoder_thread decoder{p, {}};
    try {
        decoder.thread = std::thread(decode, std::ref(source), std::ref(p), per_batch);
    } catch (const std::system_error&) {
        return read_in_turn(source, pool.front(), per_batch, take);
    }
    for (;;) {
        batch* b;
        {
            std::unique_lock<std::mutex> hold(p.lock);
            p.changed.wait(hold, [&] { return !p.full.empty() || p.done; });
            if (p.full.empty())
                break;
            b = p.full.front();
            p.full.pop_front();
        }
        take(b->rows.data(), b->count);
        std::lock_guard<std::mutex> hold(p.lock);
        p.free.push_back(b);
        p.changed.notify_all();
    }
    if (!p.status.ok())
        report_source_failure(source, p.status);
    return p.status.ok();
}
