// Deflates a known number of bytes (an image's scanlines) on several threads
// into one ordinary zlib stream. The bytes arrive in order, a piece at a
// time; every segment_bytes of them are deflated on their own by libdeflate
// as soon as they are complete, and the pieces are joined into one stream
// with one zlib header and one Adler-32. The stream's bytes depend on the
// segment size, never on the thread count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// How the deflate work is split: into segments of segment_bytes, deflated
// by up to threads threads (the feeding one included).
struct deflate_plan {
    unsigned threads = 1;
    size_t segment_bytes = 0; // 0: segment_bytes_for the total
    // The bytes are filtered rows, fed with deflate_feed_rows beside the
    // same rows unfiltered: each segment is also coded with Huffman codes
    // alone, and the smallest piece of either form is kept. A row that
    // crosses a segment boundary must be the same in both forms. The
    // stream of the unfiltered rows as an unfiltered plan deflates them is
    // made beside it, and the smaller of the two is written, once all is
    // done: never larger than unfiltered, at the cost of holding both.
    bool filtered = false;
};

// The segment size for total bytes: one segment up to 256 KiB, then
// segments that keep two cores busy, at most 1 MiB each so that the lost
// matches across segment boundaries cost little.
size_t segment_bytes_for(size_t total);

// LC_THREADS from the environment when it holds a number (0 counts as 1,
// more than 256 as 256), else the processor count; at least 1.
unsigned deflate_threads();

// Why a deflate stream failed.
enum class deflate_failure { none, out_of_memory, write_failed, internal };

// Hands the finished pieces of the stream to its writer, in order.
using piece_writer = std::function<bool(const unsigned char*, size_t)>;

struct deflate_job;

// A zlib stream being deflated; ends its threads when it goes.
struct deflate_stream {
    std::unique_ptr<deflate_job> job;
    deflate_stream();
    deflate_stream(deflate_stream&&) noexcept;
    deflate_stream& operator=(deflate_stream&&) noexcept;
    ~deflate_stream();
};

// Starts a stream of total bytes; write receives its pieces, on the calling
// thread only, from within deflate_feed and deflate_finish.
deflate_failure deflate_start(deflate_stream& stream, size_t total, const deflate_plan& plan,
                              piece_writer write);

// Adds the next size bytes. May deflate a segment itself and write pieces.
deflate_failure deflate_feed(deflate_stream& stream, const unsigned char* data, size_t size);

// For a filtered plan: the next size bytes of filtered rows, the same
// bytes of the rows unfiltered (raw), and of the stream an unfiltered plan
// would deflate (plain: every row unfiltered, with filter type 0).
deflate_failure deflate_feed_rows(deflate_stream& stream, const unsigned char* data, const unsigned char* raw,
                                  const unsigned char* plain, size_t size);

// After all total bytes: waits for the rest and writes it, Adler-32 last.
deflate_failure deflate_finish(deflate_stream& stream);
