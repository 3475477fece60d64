// The channel pattern transformation: rebuilds every pixel from four codes.
#pragma once

#include "swizzle/pattern.h"

#include <cstdint>

// Fills out with width x height pixels in the layout of the 8-bit source
// rows (RGB, or RGBA when alpha is non-zero). Output channel c takes the
// source channel codes[c] mod 4, inverted when codes[c] is above 3. A
// source without alpha reads as opaque: code 3 gives 255 and code 7 gives 0.
void ModifyImage(uint32_t width, uint32_t height, int bit_depth, int alpha, unsigned char** rows,
                 unsigned char* out, const pattern_codes& codes);
