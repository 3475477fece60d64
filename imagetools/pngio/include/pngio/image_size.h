// Checked sizes and allocation of pixel blocks, so that no product of width,
// height and bytes per pixel can wrap around or ask for absurd amounts.
#pragma once

#include <cstddef>
#include <cstdint>

// Images of more pixels than this (32768 x 32768) are refused outright.
inline constexpr uint64_t max_image_pixels = uint64_t(1) << 30;

// Stores width x height x bytes_per_pixel in bytes; false when the image
// has more than max_image_pixels pixels or the product does not fit.
bool image_bytes(uint32_t width, uint32_t height, size_t bytes_per_pixel, size_t& bytes);

// mallocs a block of width x height elements of element_size bytes. On
// failure it prints "Image too large: W x H pixels" or "Out of memory" on
// standard error and returns null.
void* alloc_image(uint32_t width, uint32_t height, size_t element_size);

// mallocs count elements of element_size bytes, checking the product.
// Prints "Out of memory" and returns null on failure.
void* alloc_array(size_t count, size_t element_size);

// A block of bytes for free(), or null. Blocks of some megabytes start on
// a 2 MiB boundary and ask the kernel for huge pages: touching a fresh page
// for the first time costs far more than the work done on it, and a huge
// page is one such touch in place of 512.
void* allocate_large(size_t bytes);
