// The parts the two image fuzz targets share: reading PNG bytes in memory,
// whole and row by row, and a check that what the writer makes of an image
// reads back unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pngio/image.h"
#include "pngio/png_read.h"

// Reads the bytes whole into image; where that succeeds and the file is not
// interlaced, reads them again row by row and checks the rows are the same.
// False when the reader refused them: then image is empty.
bool read_png_bytes(const uint8_t* data, size_t size, const png_read_options& options, pixel_image& image);

// Writes image as the tools do but deflated in small segments on several
// threads, checks that the joined stream is one valid zlib stream, then
// reads the file back and checks that it holds the same pixels.
void check_png_roundtrip(const pixel_image& image);

// A big-endian 32-bit number, as PNG chunks store lengths and sizes.
uint32_t be32(const char* at);

// The scanlines of a file the writer made: its IDAT chunks, which must
// inflate as one zlib stream, Adler-32 included, to exactly expected bytes.
std::vector<unsigned char> png_scanlines(const char* file, size_t size, size_t expected);
