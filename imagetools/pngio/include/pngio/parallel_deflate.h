// Deflates the unfiltered scanlines of an image on several threads at once
// into one ordinary zlib stream: the scanlines are cut into segments, each
// segment is deflated on its own with the previous 32 KiB as its preset
// dictionary and ends on a byte boundary, and the pieces are joined with one
// zlib header, one final block and one Adler-32 over everything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// The image data as PNG stores it without filtering: every row of row_bytes
// bytes preceded by its filter type byte 0.
struct scanline_source {
    const unsigned char* pixels;
    size_t row_bytes;
    uint32_t height;
};

// How the deflate work is split: into segments of segment_bytes of
// scanlines, deflated by up to threads threads (the calling one included).
struct deflate_plan {
    unsigned threads;
    size_t segment_bytes;
};

// A few hundred KiB: large enough that the dictionary reset costs a
// fraction of a percent of the output, small enough to keep two cores busy
// on a 512 x 512 image.
inline constexpr size_t default_segment_bytes = 256 * 1024;

// The threads WritePNG uses: LC_THREADS from the environment when it holds a
// positive number, else the processor count; at least 1.
unsigned deflate_threads();

// Total bytes of the scanlines of source.
size_t scanline_bytes(const scanline_source& source);

// Deflates source at level 9, window 15, memory level 8, default strategy,
// and hands the zlib stream to write in order, one piece per segment.
// Returns false as soon as write returns false, or with "Out of memory"
// printed on standard error when zlib or a buffer could not be had; every
// thread it started has ended when it returns.
bool deflate_in_parallel(const scanline_source& source, const deflate_plan& plan,
                         const std::function<bool(const unsigned char*, size_t)>& write);
