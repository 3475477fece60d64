// WritePNG with its deflate work split as the caller says, for the tests and
// the benchmark; WritePNG itself uses deflate_threads() and the default
// segment size.
#pragma once

#include "parallel_deflate.h"

#include <cstdint>
#include <cstdio>

// What WritePNG uses: deflate_threads() threads, segments of
// default_segment_bytes.
deflate_plan default_deflate_plan();

// WritePNG's contract and output format. Scanlines that fit in one segment
// go through libpng as a single zlib stream; larger ones are deflated in
// segments on up to plan.threads threads. The file's bytes depend on the
// segment size, never on the thread count.
int WritePNGWithPlan(FILE* file, unsigned char* pixels, uint32_t width, uint32_t height, int bit_depth,
                     int alpha, const deflate_plan& plan);

// Channels of a pixel of a colour type without palette: 1 grey, 2 grey and
// alpha, 3 RGB, 4 RGBA.
size_t png_channels_of(int color_type);

// WritePNGWithPlan for any colour type without palette and bit depth 8 or
// 16 (samples most significant byte first, as PNG stores them).
int WritePNGFormat(FILE* file, unsigned char* pixels, uint32_t width, uint32_t height, int bit_depth,
                   int color_type, const deflate_plan& plan);
