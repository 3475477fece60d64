// Reading plain PNG files without libpng: 8-bit RGB or RGBA, not
// interlaced, nothing but ancillary chunks beside the image data. The file
// is read whole, every chunk's CRC checked, the image data inflated at once
// by libdeflate (its Adler-32 checked) and the rows unfiltered here. Any
// other file, or a fault of any kind, is left to libpng: what was read so
// far is kept for it to read again, so its messages are its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "pngio/image.h"

// A stretch of bytes read from a file, in the order the file holds them.
struct read_piece {
    const unsigned char* data = nullptr;
    size_t size = 0;
};

// A growing malloc'ed block.
struct byte_block {
    std::unique_ptr<unsigned char[], free_deleter> data;
    size_t size = 0, capacity = 0;
};

struct plain_png {
    image_format format;
    byte_block image_data; // the IDAT chunks' contents, joined
    byte_block framing;    // every other byte read, chunk headers and CRCs
    // Where each byte read from the file now is, in file order: offsets
    // into image_data (from_image_data) or framing.
    struct span {
        bool from_image_data;
        size_t offset, size;
    };
    std::vector<span> spans;
};

// Reads file from where it stands up to the end of its IEND chunk when it
// is a plain PNG with sound chunks; true then. False for anything else,
// out of memory included: nothing is printed, and plain keeps every byte
// taken from file for png_read_options::replay.
bool read_plain_png(FILE* file, plain_png& plain);

// The bytes plain took from its file, in order.
std::vector<read_piece> plain_replay(const plain_png& plain);

// Bytes of the scanlines of format: a filter byte before each row.
bool plain_scanline_bytes(const image_format& format, size_t& bytes);

// Inflates the image data of plain into out, exactly size bytes (see
// plain_scanline_bytes); false when it is not one zlib stream of that many
// bytes with a right Adler-32 and nothing after it, or when a row's filter
// type is unknown.
bool inflate_plain(const plain_png& plain, unsigned char* out, size_t size);

// Frees plain's copy of the image data once it is inflated.
void drop_image_data(plain_png& plain);

// The whole image of a plain file into image: inflated, unfiltered and
// packed. False on a fault; plain is then still whole for libpng.
bool decode_plain(const plain_png& plain, pixel_image& image);
