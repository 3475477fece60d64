// The height map transformation: integrates the red (horizontal) and green
// (vertical) slopes of a normal map, stored offset by 127, into heights.
// The rows are integrated as they arrive; the output rows, which need the
// range of all heights, come after the last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "pngio/image.h"

// The heights of the rows integrated so far and what the output keeps of
// each source pixel (its green, blue and red), with the running range.
struct height_field {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t rows_done = 0;
    float minimum = 0;
    float maximum = 0;
    std::unique_ptr<float[], decltype(&std::free)> heights{nullptr, &std::free};
    std::unique_ptr<unsigned char[], free_deleter> kept; // 3 bytes a pixel
};

// Allocates the field of a width x height source.
image_alloc start_height_field(uint32_t width, uint32_t height, height_field& field);

// Integrates the next source row: width pixels of bytes_per_pixel (3 or 4)
// bytes, red and green the slopes.
void integrate_row(height_field& field, const unsigned char* row, size_t bytes_per_pixel);

// Output rows y to y + count - 1 of a field whose rows are all integrated,
// RGBA: red is the height scaled to 0..255, green and blue are copied, and
// alpha is the source red.
void height_rows(const height_field& field, uint32_t y, uint32_t count, unsigned char* out);

// The whole transformation at once: fills out (width x height RGBA pixels)
// from the 8-bit source rows, RGB or RGBA as alpha says. Returns false,
// with "Out of memory" or "Image too large" printed, when the height field
// cannot be allocated.
bool ModifyImage(uint32_t width, uint32_t height, int bit_depth, int alpha, unsigned char** rows,
                 unsigned char* out);
