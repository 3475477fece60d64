// Pixel addresses in the channel pattern tool's output block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Address of pixel (x, y) of a block of width pixels per row, each
// per_pixel bytes wide. A negative coordinate is a caller's bug: it prints
// "error" on standard output and gives null rather than an address outside
// the block.
template <typename T>
T* readimgA(T* block, int64_t x, int64_t y, uint32_t width, size_t per_pixel)
{
    if (x < 0 || y < 0) {
        puts("error");
        return nullptr;
    }
    return block + per_pixel * (size_t(x) + size_t(y) * width);
}

inline unsigned char* readimg(unsigned char* block, int64_t x, int64_t y, uint32_t width,
                              size_t bytes_per_pixel)
{
    return readimgA(block, x, y, width, bytes_per_pixel);
}
