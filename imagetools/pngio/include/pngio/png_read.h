// Reading PNG files as 8-bit RGB or RGBA: palettes, grey, 16-bit channels
// and tRNS transparency are expanded (16-bit channels may be kept). A whole image at once, or row by row
// for a file that is not interlaced.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "pngio/image.h"
#include "pngio/plain_read.h"
#include "pngio/png_status.h"

#include <vector>

struct png_read_options {
    // Check the 8-byte signature before libpng sees the file, and refuse
    // anything else as png_failure::not_png.
    bool check_signature = false;
    // Bytes already taken from the file (by read_plain_png), read before
    // the rest of it as if still there; they must outlive the stream.
    std::vector<read_piece> replay;
    // A 16-bit file is read as 16-bit RGB or RGBA (samples big-endian, as
    // PNG stores them) instead of being cut to its high bytes.
    bool keep_16 = false;
};

struct png_reader;

// A file being read; releases libpng's structures when it goes.
struct png_read_stream {
    std::unique_ptr<png_reader> reader;
    png_read_stream();
    png_read_stream(png_read_stream&&) noexcept;
    png_read_stream& operator=(png_read_stream&&) noexcept;
    ~png_read_stream();
};

// Reads the header of file and sets up the expansion; format is the image
// as it will be read (bit depth 8, or 16 with keep_16; colour type 2 or 6).
png_status png_open_read(FILE* file, const png_read_options& options, png_read_stream& stream,
                         image_format& format);

// Whether the file is interlaced; its rows then come only all at once.
bool png_read_interlaced(const png_read_stream& stream);

// The next count rows of a file that is not interlaced, into rows (count
// rows of the format's row bytes, one after the other).
png_status png_read_rows(png_read_stream& stream, unsigned char* rows, uint32_t count);

// All rows at once, into an image of the format, interlaced or not.
png_status png_read_all(png_read_stream& stream, pixel_image& image);

// Reads the file's end, after its last row.
png_status png_close_read(png_read_stream& stream);

// A whole file into image.
png_status read_png(FILE* file, const png_read_options& options, pixel_image& image);
