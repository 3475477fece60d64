// Writing PNG files: rows unfiltered or filtered row by row, only the IHDR,
// IDAT and IEND chunks, the image data deflated by libdeflate in segments
// on several threads and joined into one zlib stream. Rows are written as they come, so a source
// that is still being read can be written at the same time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "pngio/image.h"
#include "pngio/parallel_deflate.h"
#include "pngio/png_status.h"
#include "pngio/row_filters.h"

// What to write and how: the format gives size, colour type (0 grey, 2 RGB,
// 4 grey with alpha, 6 RGBA) and bit depth (8, or 16 with big-endian
// samples); deflate says how the work is split, filter how rows are
// filtered. The bytes written never depend on deflate.threads.
struct png_write_plan {
    image_format format;
    deflate_plan deflate;
    row_filter filter = row_filter::none;
};

// The plan the tools use for format: deflate_threads() threads, the
// segment size for the image's bytes, and rows unfiltered.
png_write_plan default_write_plan(const image_format& format);

struct png_writer;

// A file being written; releases libpng's structures and ends the deflate
// threads when it goes.
struct png_write_stream {
    std::unique_ptr<png_writer> writer;
    png_write_stream();
    png_write_stream(png_write_stream&&) noexcept;
    png_write_stream& operator=(png_write_stream&&) noexcept;
    ~png_write_stream();
};

// Writes the signature and IHDR to file and starts the deflate threads.
png_status png_open_write(FILE* file, const png_write_plan& plan, png_write_stream& stream);

// The next count rows, one after the other, of the format's row bytes each.
png_status png_write_rows(png_write_stream& stream, const unsigned char* rows, uint32_t count);

// After the last row: the rest of the image data, IEND, and a flush.
png_status png_close_write(png_write_stream& stream);

// A whole image as plan says (plan.format is the image's).
png_status write_png(FILE* file, const pixel_image& image, const deflate_plan& plan,
                     row_filter filter = row_filter::none);
