// The address of one pixel in a row-major block, shared by both tools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Address of element (x, y) of a block of width elements per row, each
// per_pixel values wide. A negative coordinate is a caller's bug: it prints
// "error" on standard output and gives null rather than an address outside
// the block.
template <typename T> T* readimgA(T* block, int64_t x, int64_t y, uint32_t width, size_t per_pixel)
{
    if (x < 0 || y < 0) {
        puts("error");
        return nullptr;
    }
    return block + per_pixel * (size_t(x) + size_t(y) * width);
}
