// An image that owns its pixels: rows top first without gaps, channels in
// PNG order. It moves and cannot be copied; the block goes with its record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

// What a PNG header says of the pixels, after any transformation the
// reader applied: colour type 0 grey, 2 RGB, 4 grey with alpha, 6 RGBA;
// bit depth 8 or 16 (16-bit samples big-endian, as PNG stores them).
struct image_format {
    uint32_t width = 0;
    uint32_t height = 0;
    int bit_depth = 8;
    int color_type = 2;
};

// Channels of a pixel of a colour type without palette.
int channels_of(int color_type);

// Bytes of one row of the format; false when it does not fit.
bool format_row_bytes(const image_format& format, size_t& bytes);

struct free_deleter {
    void operator()(unsigned char* block) const { std::free(block); }
};

struct pixel_image {
    image_format format;
    size_t row_bytes = 0;
    std::unique_ptr<unsigned char[], free_deleter> pixels;
};

// Row y of image.
inline unsigned char* image_row(pixel_image& image, uint32_t y)
{
    return image.pixels.get() + size_t(y) * image.row_bytes;
}
inline const unsigned char* image_row(const pixel_image& image, uint32_t y)
{
    return image.pixels.get() + size_t(y) * image.row_bytes;
}

enum class image_alloc { ok, too_large, out_of_memory };

// Allocates an image of the format, its pixels uninitialised. too_large
// past max_image_pixels or when the bytes do not fit.
image_alloc make_image(const image_format& format, pixel_image& image);
