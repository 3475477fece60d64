// Pixel addresses in the height map tool's blocks: the output bytes and the
// float height field, both row-major without gaps.
#pragma once

#include "pngio/pixel_address.h"

// Pixel (x, y) of an RGBA output block.
inline unsigned char* readimg(unsigned char* block, int64_t x, int64_t y, uint32_t width)
{
    return readimgA(block, x, y, width, 4);
}

// Height (x, y) of the height field.
inline float* readimg(float* field, int64_t x, int64_t y, uint32_t width)
{
    return readimgA(field, x, y, width, 1);
}
