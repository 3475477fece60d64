// The segment pipeline: the feeding thread cuts the bytes into segments and
// queues each one complete; helper threads deflate queued segments; the
// feeding thread writes the finished pieces in order, and deflates a
// segment itself whenever as many as it allows are waiting.
#include "pngio/parallel_deflate.h"
#include "segment_codec.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <libdeflate.h>
#include <map>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>
#include <zlib.h>

namespace {

constexpr unsigned most_threads = 256;
constexpr size_t smallest_segment = 256 * 1024;
constexpr size_t largest_segment = 1024 * 1024;
// A zlib header for a 32 KiB window at maximum compression.
constexpr unsigned char zlib_header[2] = {0x78, 0xDA};

struct compressor_deleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using compressor_ptr = std::unique_ptr<libdeflate_compressor, compressor_deleter>;

} // namespace

// A segment's bytes and, for filtered rows, the same rows unfiltered (raw)
// and the segment as the unfiltered stream has it (plain).
struct segment_input {
    std::vector<unsigned char> bytes, raw, plain;
};

// A stream's pieces held back, for filtered rows, until the smaller of the
// two streams is known.
struct held_stream {
    std::vector<segment_piece> pieces;
    size_t bytes = 0;
    uLong adler = 1;
};

// A thread's libdeflate compressors, made when first needed.
struct segment_compressors {
    compressor_ptr strong, probe;
};

struct deflate_job {
    size_t total = 0, segment_bytes = 0, count = 0;
    bool filtered = false;
    size_t limit = 1; // segments queued or deflated but not yet written, at most
    piece_writer write;
    // The feeding thread's own: the segment being filled and what is written.
    segment_input filling;
    size_t filled_segments = 0, written = 0;
    uLong adler = 1;
    segment_compressors own;
    // Shared under lock.
    std::mutex lock;
    std::condition_variable changed;
    std::map<size_t, segment_input> queued;
    std::map<size_t, segment_piece> done;
    std::map<size_t, segment_piece> done_plain; // for filtered rows
    held_stream held[2];                        // filtered rows: chosen, plain
    deflate_failure failure = deflate_failure::none;
    bool stop = false;
    std::vector<std::thread> helpers;

    ~deflate_job()
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            stop = true;
        }
        changed.notify_all();
        for (std::thread& t : helpers)
            t.join();
    }
};

namespace {

deflate_failure failure_of(segment_result result)
{
    switch (result) {
    case segment_result::ok:
        return deflate_failure::none;
    case segment_result::out_of_memory:
        return deflate_failure::out_of_memory;
    default:
        return deflate_failure::internal;
    }
}

bool make_compressor(compressor_ptr& compressor, int level)
{
    if (!compressor)
        compressor.reset(libdeflate_alloc_compressor(level));
    return compressor != nullptr;
}

// Whether matches at segment_level may beat piece, Huffman coding alone:
// a quick level's output says how much matching gains here.
deflate_failure matches_may_pay(segment_compressors& c, const std::vector<unsigned char>& data,
                                const segment_piece& piece, bool& pays)
{
    if (!make_compressor(c.probe, probe_level))
        return deflate_failure::out_of_memory;
    std::vector<unsigned char> scratch;
    try {
        scratch.resize(libdeflate_deflate_compress_bound(c.probe.get(), data.size()));
    } catch (const std::bad_alloc&) {
        return deflate_failure::out_of_memory;
    }
    size_t size =
        libdeflate_deflate_compress(c.probe.get(), data.data(), data.size(), scratch.data(), scratch.size());
    pays = size != 0 && double(size) < probe_margin * double(piece.bytes.size());
    return deflate_failure::none;
}

// Keeps the smaller of out and segment_level's piece of data, which is
// tried only when probe_level's comes out within probe_margin of out.
deflate_failure try_matching(segment_compressors& c, const std::vector<unsigned char>& data, bool last,
                             segment_piece& out)
{
    bool pays = false;
    deflate_failure failure = matches_may_pay(c, data, out, pays);
    if (failure != deflate_failure::none || !pays)
        return failure;
    if (!make_compressor(c.strong, segment_level))
        return deflate_failure::out_of_memory;
    segment_piece matched;
    failure = failure_of(deflate_segment(c.strong.get(), data.data(), data.size(), last, matched));
    if (failure == deflate_failure::none && matched.bytes.size() < out.bytes.size())
        out = std::move(matched);
    return failure;
}

// Deflates segment k of j into out, making compressors first if needed.
// Filtered rows keep the smallest of Huffman coding alone, matching, and
// matching the same rows unfiltered; and plain gets the segment as the
// unfiltered stream deflates it.
deflate_failure deflate_one(deflate_job& j, segment_compressors& c, size_t k, const segment_input& data,
                            segment_piece& out, segment_piece& plain)
{
    bool last = k + 1 == j.count;
    if (!make_compressor(c.strong, segment_level))
        return deflate_failure::out_of_memory;
    if (!j.filtered)
        return failure_of(deflate_segment(c.strong.get(), data.bytes.data(), data.bytes.size(), last, out));
    deflate_failure failure =
        failure_of(deflate_segment(c.strong.get(), data.plain.data(), data.plain.size(), last, plain));
    if (failure == deflate_failure::none)
        failure = failure_of(huffman_segment(data.bytes.data(), data.bytes.size(), last, out));
    if (failure == deflate_failure::none)
        failure = try_matching(c, data.bytes, last, out);
    if (failure == deflate_failure::none)
        failure = try_matching(c, data.raw, last, out);
    return failure;
}

// Deflates the first queued segment, with j.lock held on entry and exit.
void deflate_queued(deflate_job& j, segment_compressors& compressors, std::unique_lock<std::mutex>& hold)
{
    auto first = j.queued.begin();
    size_t k = first->first;
    segment_input data = std::move(first->second);
    j.queued.erase(first);
    hold.unlock();
    segment_piece piece, plain;
    deflate_failure failure = deflate_one(j, compressors, k, data, piece, plain);
    data = segment_input();
    hold.lock();
    if (failure != deflate_failure::none) {
        if (j.failure == deflate_failure::none)
            j.failure = failure;
    } else {
        try {
            j.done.emplace(k, std::move(piece));
            if (j.filtered)
                j.done_plain.emplace(k, std::move(plain));
        } catch (const std::bad_alloc&) {
            j.failure = deflate_failure::out_of_memory;
        }
    }
    j.changed.notify_all();
}

void help(deflate_job& j)
{
    segment_compressors compressors;
    std::unique_lock<std::mutex> hold(j.lock);
    for (;;) {
        j.changed.wait(hold,
                       [&] { return j.stop || j.failure != deflate_failure::none || !j.queued.empty(); });
        if (j.stop || j.failure != deflate_failure::none)
            return;
        deflate_queued(j, compressors, hold);
    }
}

// Writes piece k of count, the zlib header before the first and the
// Adler-32 of everything, adler, after the last.
deflate_failure write_piece(deflate_job& j, segment_piece& piece, size_t k, uLong adler)
{
    try {
        if (k == 0)
            piece.bytes.insert(piece.bytes.begin(), zlib_header, zlib_header + sizeof zlib_header);
        if (k + 1 == j.count)
            for (int shift = 24; shift >= 0; shift -= 8)
                piece.bytes.push_back(static_cast<unsigned char>(adler >> shift));
    } catch (const std::bad_alloc&) {
        return deflate_failure::out_of_memory;
    }
    return j.write(piece.bytes.data(), piece.bytes.size()) ? deflate_failure::none
                                                           : deflate_failure::write_failed;
}

// Keeps piece as the next of held.
deflate_failure hold_piece(held_stream& held, segment_piece& piece)
{
    held.adler = adler32_combine(held.adler, piece.adler, z_off_t(piece.length));
    held.bytes += piece.bytes.size();
    try {
        piece.bytes.shrink_to_fit(); // made in a buffer of the worst case's size
        held.pieces.push_back(std::move(piece));
    } catch (const std::bad_alloc&) {
        return deflate_failure::out_of_memory;
    }
    return deflate_failure::none;
}

// Writes the pieces that are done, in order, or for filtered rows holds
// them and the plain ones back.
deflate_failure write_ready(deflate_job& j)
{
    for (;;) {
        segment_piece piece, plain;
        {
            std::lock_guard<std::mutex> hold(j.lock);
            if (j.failure != deflate_failure::none)
                return j.failure;
            auto next = j.done.find(j.written);
            if (next == j.done.end())
                return deflate_failure::none;
            piece = std::move(next->second);
            j.done.erase(next);
            if (j.filtered) {
                auto next_plain = j.done_plain.find(j.written);
                plain = std::move(next_plain->second);
                j.done_plain.erase(next_plain);
            }
        }
        deflate_failure failure;
        if (j.filtered) {
            failure = hold_piece(j.held[0], piece);
            if (failure == deflate_failure::none)
                failure = hold_piece(j.held[1], plain);
        } else {
            j.adler = adler32_combine(j.adler, piece.adler, z_off_t(piece.length));
            failure = write_piece(j, piece, j.written, j.adler);
        }
        if (failure != deflate_failure::none)
            return failure;
        j.written++;
        {
            std::lock_guard<std::mutex> hold(j.lock);
            j.changed.notify_all();
        }
    }
}

// Waits, deflating queued segments on this thread meanwhile, until fewer
// than most segments are unwritten; writes what is done.
deflate_failure settle(deflate_job& j, size_t most)
{
    for (;;) {
        deflate_failure failure = write_ready(j);
        if (failure != deflate_failure::none)
            return failure;
        std::unique_lock<std::mutex> hold(j.lock);
        if (j.filled_segments - j.written < most)
            return deflate_failure::none;
        if (!j.queued.empty())
            deflate_queued(j, j.own, hold);
        else if (j.done.count(j.written) == 0 && j.failure == deflate_failure::none)
            j.changed.wait(hold);
    }
}

deflate_failure queue_filled(deflate_job& j)
{
    {
        std::lock_guard<std::mutex> hold(j.lock);
        try {
            j.queued.emplace(j.filled_segments, std::move(j.filling));
        } catch (const std::bad_alloc&) {
            return deflate_failure::out_of_memory;
        }
        j.filled_segments++;
    }
    j.changed.notify_one();
    j.filling = segment_input();
    return settle(j, j.limit);
}

// Starts up to count helpers; a system that refuses more threads leaves the
// work to those already running and the feeding thread.
void start_helpers(deflate_job& j, unsigned count)
{
    try {
        j.helpers.reserve(count);
        for (unsigned i = 0; i < count; i++)
            j.helpers.emplace_back(help, std::ref(j));
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
}

} // namespace

deflate_stream::deflate_stream() = default;
deflate_stream::deflate_stream(deflate_stream&&) noexcept = default;
deflate_stream& deflate_stream::operator=(deflate_stream&&) noexcept = default;
deflate_stream::~deflate_stream() = default;

size_t segment_bytes_for(size_t total)
{
    // About eight segments, so that two or four threads share the work evenly.
    size_t eighth = total / 8 + 1;
    return std::clamp(eighth, smallest_segment, largest_segment);
}

unsigned deflate_threads()
{
    const char* text = getenv("LC_THREADS");
    if (text && *text >= '0' && *text <= '9') {
        char* end;
        errno = 0;
        unsigned long n = strtoul(text, &end, 10);
        if (*end == '\0')
            return errno == ERANGE || n > most_threads ? most_threads : std::max(unsigned(n), 1u);
    }
    unsigned n = std::thread::hardware_concurrency();
    return std::clamp(n, 1u, most_threads);
}

deflate_failure deflate_start(deflate_stream& stream, size_t total, const deflate_plan& plan,
                              piece_writer write)
{
    try {
        stream.job = std::make_unique<deflate_job>();
    } catch (const std::bad_alloc&) {
        return deflate_failure::out_of_memory;
    }
    deflate_job& j = *stream.job;
    j.total = total;
    j.segment_bytes = plan.segment_bytes ? plan.segment_bytes : segment_bytes_for(total);
    j.count = std::max<size_t>(1, total / j.segment_bytes + (total % j.segment_bytes != 0));
    j.write = std::move(write);
    j.filtered = plan.filtered;
    // A thread for each whole segment at most: a short last one (an image a
    // few rows over one segment) is deflated sooner than a thread starts.
    const size_t whole = std::max<size_t>(1, total / j.segment_bytes);
    unsigned threads = unsigned(std::min<size_t>({std::max(plan.threads, 1u), whole, most_threads}));
    // Enough segments ahead that no thread waits on a slow neighbour, few
    // enough that neither input nor output piles up in memory.
    j.limit = threads == 1 ? 1 : 2 * size_t(threads);
    start_helpers(j, threads - 1);
    return deflate_failure::none;
}

deflate_failure deflate_feed(deflate_stream& stream, const unsigned char* data, size_t size)
{
    return deflate_feed_rows(stream, data, nullptr, nullptr, size);
}

deflate_failure deflate_feed_rows(deflate_stream& stream, const unsigned char* data, const unsigned char* raw,
                                  const unsigned char* plain, size_t size)
{
    deflate_job& j = *stream.job;
    while (size > 0) {
        if (j.filled_segments >= j.count)
            return deflate_failure::internal; // more bytes than announced
        size_t start = j.filled_segments * j.segment_bytes;
        size_t length = std::min(j.segment_bytes, j.total - start);
        std::vector<unsigned char>& bytes = j.filling.bytes;
        try {
            if (bytes.capacity() < length)
                bytes.reserve(length);
            if (raw && j.filling.raw.capacity() < length)
                j.filling.raw.reserve(length);
            if (plain && j.filling.plain.capacity() < length)
                j.filling.plain.reserve(length);
        } catch (const std::bad_alloc&) {
            return deflate_failure::out_of_memory;
        }
        size_t n = std::min(size, length - bytes.size());
        bytes.insert(bytes.end(), data, data + n);
        data += n;
        if (raw) {
            j.filling.raw.insert(j.filling.raw.end(), raw, raw + n);
            raw += n;
        }
        if (plain) {
            j.filling.plain.insert(j.filling.plain.end(), plain, plain + n);
            plain += n;
        }
        size -= n;
        if (bytes.size() == length) {
            deflate_failure failure = queue_filled(j);
            if (failure != deflate_failure::none)
                return failure;
        }
    }
    return deflate_failure::none;
}

deflate_failure deflate_finish(deflate_stream& stream)
{
    deflate_job& j = *stream.job;
    if (j.filled_segments != j.count)
        return deflate_failure::internal; // fewer bytes than announced
    deflate_failure failure = settle(j, 1);
    if (failure != deflate_failure::none || !j.filtered)
        return failure;
    // The smaller stream, the plain one on a tie: never larger than it.
    held_stream& smaller = j.held[0].bytes < j.held[1].bytes ? j.held[0] : j.held[1];
    for (size_t k = 0; k < smaller.pieces.size() && failure == deflate_failure::none; k++)
        failure = write_piece(j, smaller.pieces[k], k, smaller.adler);
    return failure;
}
