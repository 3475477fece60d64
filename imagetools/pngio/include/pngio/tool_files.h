// The file handling the image tools share: reading the input and saving
// the result, each reporting failures as "PROGRAM: FILE: reason".
#pragma once

#include "parallel_deflate.h"

#include <cstdint>

#include "pngio/pngio.h"

// Opens path, reads it with ReadPNG (which ends the process on a bad PNG)
// and closes it again. Returns false, the reason printed, when path cannot
// be opened.
bool load_png(const char* program, const char* path, decoded_image& image);

// Writes pixels to path with WritePNG, replacing path only once the new file
// is complete. Takes over pixels in every case. Returns the exit status:
// 0 when written, 1 when not (the reason printed on standard error).
int save_png(const char* program, const char* path, unsigned char* pixels, uint32_t width, uint32_t height,
             int bit_depth, int alpha);

// save_png with the deflate work split as plan says, for the benchmark's
// one-thread reference.
int save_png_with_plan(const char* program, const char* path, unsigned char* pixels, uint32_t width,
                       uint32_t height, int bit_depth, int alpha, const deflate_plan& plan);

// save_png_with_plan for any colour type without palette and bit depth 8
// or 16, as WritePNGFormat writes them.
int save_png_format(const char* program, const char* path, unsigned char* pixels, uint32_t width,
                    uint32_t height, int bit_depth, int color_type, const deflate_plan& plan);
