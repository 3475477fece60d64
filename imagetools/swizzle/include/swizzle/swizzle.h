// The channel pattern transformation: rebuilds every pixel from four codes.
#pragma once

#include "pngio/pngio.h"
#include "swizzle/pattern.h"

#include <cstddef>
#include <cstdint>

// Fills out with width x height pixels in the layout of the 8-bit source
// rows (RGB, or RGBA when alpha is non-zero). Output channel c takes the
// source channel codes[c] mod 4, inverted when codes[c] is above 3. A
// source without alpha reads as opaque: code 3 gives 255 and code 7 gives 0.
void ModifyImage(uint32_t width, uint32_t height, int bit_depth, int alpha, unsigned char** rows,
                 unsigned char* out, const pattern_codes& codes);

// The tool's step between reading and writing: replaces the decoded image by
// its pixels rebuilt from the pattern letters, at most max_letters of them
// and none from a NUL on; a shorter pattern is padded with NULs (source red).
// The output keeps the source's layout and colour type; the source blocks
// are freed and the output block has no row pointers. False, the image
// emptied and the reason printed, when the output cannot be allocated.
bool SwizzleImage(decoded_image& image, const char* letters, size_t max_letters);
