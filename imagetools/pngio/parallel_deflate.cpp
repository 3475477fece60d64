// Segmented deflate of an image's scanlines on several threads. Each thread
// takes the next segment, copies it with the 32 KiB before it into its own
// buffer and deflates it; the calling thread hands the pieces to the writer
// in order, and deflates segments itself while the next piece is not ready.
#include "pngio/parallel_deflate.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>
#include <zlib.h>

namespace {

constexpr size_t window_bytes = 32 * 1024;
constexpr unsigned most_threads = 256;
// zlib takes at most 4 GiB in one call; segments stay well below that.
constexpr size_t largest_segment = size_t(1) << 30;
// A zlib header for a 32 KiB window at maximum compression.
constexpr unsigned char zlib_header[2] = {0x78, 0xDA};
constexpr size_t adler_bytes = 4;

// One segment's piece of the zlib stream and the checksum of its input.
struct piece {
    std::vector<unsigned char> bytes;
    uLong adler = 0;
    size_t length = 0; // scanline bytes it holds
};

// A thread's deflate stream and its copy of the segment it works on.
struct deflater {
    z_stream stream{};
    bool open = false;
    std::vector<unsigned char> input;
    ~deflater()
    {
        if (open)
            deflateEnd(&stream);
    }
};

struct job {
    scanline_source source;
    size_t total = 0;
    size_t segment_bytes = 0;
    size_t count = 0;
    size_t in_flight = 0; // segments deflated ahead of the writer, at most
    std::mutex lock;
    std::condition_variable changed;
    size_t next_claim = 0;
    size_t next_write = 0;
    bool stop = false;
    bool failed = false;
    std::map<size_t, piece> done;
};

// Copies the scanline bytes [from, to) of source to out.
void gather(const scanline_source& source, size_t from, size_t to, unsigned char* out)
{
    size_t line = source.row_bytes + 1;
    while (from < to) {
        size_t y = from / line, at = from % line;
        if (at == 0) {
            *out++ = 0;
            from++;
            continue;
        }
        size_t n = std::min(line - at, to - from);
        memcpy(out, source.pixels + y * source.row_bytes + at - 1, n);
        out += n;
        from += n;
    }
}

bool open_deflater(deflater& d, size_t segment_bytes)
{
    if (deflateInit2(&d.stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    d.open = true;
    d.input.resize(segment_bytes + window_bytes);
    return true;
}

// Deflates segment k into out: the zlib header in front of the first, room
// for the Adler-32 behind the last, and every other piece ending on a byte
// boundary with no final block.
bool deflate_segment(const job& j, deflater& d, size_t k, piece& out)
{
    size_t start = k * j.segment_bytes;
    size_t end = std::min(start + j.segment_bytes, j.total);
    size_t dictionary = std::min(start, window_bytes);
    bool last = k + 1 == j.count;
    gather(j.source, start - dictionary, end, d.input.data());
    if (deflateReset(&d.stream) != Z_OK)
        return false;
    if (dictionary > 0 && deflateSetDictionary(&d.stream, d.input.data(), uInt(dictionary)) != Z_OK)
        return false;

    out.length = end - start;
    size_t head = k == 0 ? sizeof zlib_header : 0;
    size_t room = deflateBound(&d.stream, uLong(out.length)) + 16; // + the flush's empty block
    out.bytes.resize(head + room + (last ? adler_bytes : 0));
    memcpy(out.bytes.data(), zlib_header, head);
    d.stream.next_in = d.input.data() + dictionary;
    d.stream.avail_in = uInt(out.length);
    d.stream.next_out = out.bytes.data() + head;
    d.stream.avail_out = uInt(room);
    int result = deflate(&d.stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    bool complete = last ? result == Z_STREAM_END : result == Z_OK && d.stream.avail_out > 0;
    if (!complete || d.stream.avail_in != 0)
        return false;
    out.bytes.resize(out.bytes.size() - d.stream.avail_out);
    out.adler = adler32(adler32(0, nullptr, 0), d.input.data() + dictionary, uInt(out.length));
    return true;
}

// Deflates segment k, with d opened first if it is not yet; a failure to get
// memory is a failed segment like any other.
bool try_segment(const job& j, deflater& d, size_t k, piece& out)
{
    try {
        return (d.open || open_deflater(d, j.segment_bytes)) && deflate_segment(j, d, k, out);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Stores a deflated segment for the writer, or marks the job failed.
void deliver(job& j, size_t k, bool ok, piece& p)
{
    {
        std::lock_guard<std::mutex> hold(j.lock);
        try {
            if (ok)
                j.done.emplace(k, std::move(p));
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        if (!ok && !j.failed) {
            j.failed = true;
            fputs("Out of memory\n", stderr);
        }
    }
    j.changed.notify_all();
}

// With j.lock held: whether a thread may start on another segment.
bool claimable(const job& j)
{
    return !j.stop && !j.failed && j.next_claim < j.count && j.next_claim < j.next_write + j.in_flight;
}

// A helper thread: deflates segments until none is left or the job ends.
// One that cannot get its buffers leaves the work to the others.
void help(job& j)
{
    deflater d;
    try {
        if (!open_deflater(d, j.segment_bytes))
            return;
    } catch (const std::bad_alloc&) {
        return;
    }
    for (;;) {
        size_t k;
        {
            std::unique_lock<std::mutex> hold(j.lock);
            j.changed.wait(hold,
                           [&] { return j.stop || j.failed || j.next_claim >= j.count || claimable(j); });
            if (!claimable(j))
                return;
            k = j.next_claim++;
        }
        piece p;
        bool ok = try_segment(j, d, k, p);
        deliver(j, k, ok, p);
    }
}

// The calling thread: waits for segment k, deflating others meanwhile.
bool take(job& j, deflater& d, size_t k, piece& out)
{
    std::unique_lock<std::mutex> hold(j.lock);
    for (;;) {
        auto found = j.done.find(k);
        if (found != j.done.end()) {
            out = std::move(found->second);
            j.done.erase(found);
            j.next_write = k + 1;
            j.changed.notify_all();
            return true;
        }
        if (j.failed)
            return false;
        if (claimable(j)) {
            size_t m = j.next_claim++;
            hold.unlock();
            piece p;
            bool ok = try_segment(j, d, m, p);
            deliver(j, m, ok, p);
            hold.lock();
            continue;
        }
        j.changed.wait(hold);
    }
}

// Ends the helper threads on every way out of deflate_in_parallel.
struct helper_threads {
    job& j;
    std::vector<std::thread> threads;
    ~helper_threads()
    {
        {
            std::lock_guard<std::mutex> hold(j.lock);
            j.stop = true;
        }
        j.changed.notify_all();
        for (std::thread& t : threads)
            t.join();
    }
};

// Starts up to count helpers; a system that refuses more threads leaves the
// work to those already running and the calling thread.
void start_helpers(helper_threads& helpers, unsigned count)
{
    try {
        helpers.threads.reserve(count);
        for (unsigned i = 0; i < count; i++)
            helpers.threads.emplace_back(help, std::ref(helpers.j));
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
}

} // namespace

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

size_t scanline_bytes(const scanline_source& source)
{
    return (source.row_bytes + 1) * source.height;
}

bool deflate_in_parallel(const scanline_source& source, const deflate_plan& plan,
                         const std::function<bool(const unsigned char*, size_t)>& write)
{
    job j;
    j.source = source;
    j.total = scanline_bytes(source);
    j.segment_bytes = std::clamp(plan.segment_bytes, size_t(1), largest_segment);
    j.count = std::max<size_t>(1, (j.total + j.segment_bytes - 1) / j.segment_bytes);
    unsigned threads = unsigned(std::min<size_t>({plan.threads, j.count, most_threads}));
    threads = std::max(threads, 1u);
    // Enough pieces ahead that no thread waits on a slow neighbour, few
    // enough that the finished output never piles up in memory.
    j.in_flight = 2 * size_t(threads);

    deflater d;
    helper_threads helpers{j, {}};
    start_helpers(helpers, threads - 1);
    uLong adler = adler32(0, nullptr, 0);
    for (size_t k = 0; k < j.count; k++) {
        piece p;
        if (!take(j, d, k, p))
            return false;
        adler = adler32_combine(adler, p.adler, z_off_t(p.length));
        if (k + 1 == j.count) {
            unsigned char* tail = p.bytes.data() + p.bytes.size() - adler_bytes;
            for (size_t i = 0; i < adler_bytes; i++)
                tail[i] = static_cast<unsigned char>(adler >> (8 * (adler_bytes - 1 - i)));
        }
        if (!write(p.bytes.data(), p.bytes.size()))
            return false;
    }
    return true;
}
