// The PNG layer shared by heightmap and swizzle: reads any PNG into 8-bit
// RGB or RGBA rows and writes 8-bit RGB or RGBA rows as an unfiltered PNG.
#pragma once

#include <cstdint>
#include <cstdio>
#include <png.h>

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

// When set, ReadPNG checks the 8-byte PNG signature itself before libpng
// sees the file and refuses anything else with its own message.
extern bool check_png_signature;

// Reads the whole image from file. Every image comes back with 8-bit
// channels as RGB (colour type 2) or RGBA (colour type 6): palettes, grey,
// 16-bit channels and tRNS transparency are expanded, interlacing undone.
// Returns the malloc'ed pixel block and hands back a malloc'ed array of
// height row pointers into it; the caller frees both. Never returns on
// failure: it reports on standard error and ends the process with status 1.
unsigned char* ReadPNG(FILE* file, uint32_t& width, uint32_t& height, int& bit_depth, int& color_type,
                       unsigned char**& rows);

// ReadPNG into an image record.
void ReadPNG(FILE* file, decoded_image& image);

// Frees the image's block and row pointers and leaves the record empty.
void free_image(decoded_image& image);

// Writes pixels (rows of width pixels, 3 bytes each, or 4 when alpha is
// non-zero) as an unfiltered level-9 PNG without ancillary chunks. Returns 1
// and frees pixels on success; returns 0 and leaves pixels allocated when
// anything failed (libpng has then reported on standard error).
int WritePNG(FILE* file, unsigned char* pixels, uint32_t width, uint32_t height, int bit_depth, int alpha);

// The error function ReadPNG gives libpng: prints the message and returns,
// so libpng's default handling then prints its own line and jumps back.
void png_cexcept_error(png_structp png, png_const_charp message);
