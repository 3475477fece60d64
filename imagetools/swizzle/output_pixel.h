// Pixel addresses in the channel pattern tool's output block.
#pragma once

#include "pngio/pixel_address.h"

inline unsigned char* readimg(unsigned char* block, int64_t x, int64_t y, uint32_t width,
                              size_t bytes_per_pixel)
{
    return readimgA(block, x, y, width, bytes_per_pixel);
}
