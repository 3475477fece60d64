// A field of heights in double precision, row-major with a row stride that
// may exceed the width (the in-place real FFT pads each row).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "pngio/image.h"
#include "pngio/image_size.h" // allocate_large

struct heap_deleter {
    void operator()(void* block) const { free(block); }
};

struct solved_heights {
    uint32_t width = 0;
    uint32_t height = 0;
    size_t stride = 0; // doubles from one row to the next
    std::unique_ptr<double[], heap_deleter> values;

    double& at(uint32_t x, uint32_t y) { return values[size_t(y) * stride + x]; }
    double at(uint32_t x, uint32_t y) const { return values[size_t(y) * stride + x]; }
};

// Allocates width x height heights with rows of stride doubles (at least
// width).
image_alloc make_solved_heights(uint32_t width, uint32_t height, size_t stride, solved_heights& field);
