// The channel pattern transformation: rebuilds every pixel from four codes.
#pragma once

#include "swizzle/pattern.h"

#include <cstddef>
#include <cstdint>

// The codes of a pattern of at most max_letters letters, none from a NUL
// on; a shorter pattern is padded with NULs (source red).
void pattern_from_letters(const char* letters, size_t max_letters, pattern_codes& codes);

// One row of width pixels of bytes_per_pixel bytes (3 RGB, 4 RGBA): output
// channel c takes the source channel codes[c] mod 4, inverted when
// codes[c] is above 3. A source without alpha reads as opaque: code 3
// gives 255 and code 7 gives 0. in and out may be the same row.
void swizzle_row(const unsigned char* in, unsigned char* out, uint32_t width, size_t bytes_per_pixel,
                 const pattern_codes& codes);

// Fills out with width x height pixels in the layout of the 8-bit source
// rows (RGB, or RGBA when alpha is non-zero), each row by swizzle_row.
void ModifyImage(uint32_t width, uint32_t height, int bit_depth, int alpha, unsigned char** rows,
                 unsigned char* out, const pattern_codes& codes);
