// The height map transformation: integrates the red (horizontal) and green
// (vertical) slopes of a normal map, stored offset by 127, into heights.
#pragma once

#include <cstdint>

// Fills out (width x height RGBA pixels) from the 8-bit source rows, RGB or
// RGBA as alpha says: red is the height scaled to 0..255, green and blue
// are copied, alpha is the source red. Returns false, with "Out of memory"
// or "Image too large" printed, when the height field cannot be allocated.
bool ModifyImage(uint32_t width, uint32_t height, int bit_depth, int alpha, unsigned char** rows,
                 unsigned char* out);
