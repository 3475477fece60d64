// The tools' classic PNG entry points over the PNG library: ReadPNG reports
// a bad file and returns null, so that its caller, a program, ends with
// status 1; WritePNG takes over the pixels it wrote.
#pragma once

#include <cstdint>
#include <cstdio>
#include <png.h>

#include "pngio/png_read.h"

// Bits of a PNG colour type code.
inline constexpr int PNG_HAS_PALETTE = 1;
inline constexpr int PNG_HAS_COLOR = 2;
inline constexpr int PNG_HAS_ALPHA = 4;

// An image as ReadPNG hands it back: width x height pixels of 8-bit RGB
// (colour type 2) or RGBA (colour type 6) in one malloc'ed block, and a
// malloc'ed array of row pointers into it. Its holder frees both.
struct decoded_image {
    uint32_t width = 0;
    uint32_t height = 0;
    int bit_depth = 0;
    int color_type = 0;
    unsigned char* pixels = nullptr;
    unsigned char** rows = nullptr;
};

// Reads the whole image from file as 8-bit RGB or RGBA. Returns the
// malloc'ed pixel block and hands back a malloc'ed array of height row
// pointers into it; the caller frees both. On failure it reports on standard
// error (where the PNG layer has words for it) and returns null with rows
// null; a program then ends with status 1, as the tools always have.
unsigned char* ReadPNG(FILE* file, uint32_t& width, uint32_t& height, int& bit_depth, int& color_type,
                       unsigned char**& rows, const png_read_options& options = {});

// ReadPNG into an image record.
void ReadPNG(FILE* file, decoded_image& image, const png_read_options& options = {});

// Frees the image's block and row pointers and leaves the record empty.
void free_image(decoded_image& image);

// Writes pixels (rows of width pixels, 3 bytes each, or 4 when alpha is
// non-zero) as an unfiltered PNG without ancillary chunks. Returns 1 and
// frees pixels on success; returns 0 and leaves pixels allocated when
// anything failed (the reason printed on standard error).
int WritePNG(FILE* file, unsigned char* pixels, uint32_t width, uint32_t height, int bit_depth, int alpha);

// The error line of the reader: "libpng error: MESSAGE".
void png_cexcept_error(png_structp png, png_const_charp message);
