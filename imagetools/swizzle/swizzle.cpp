// ModifyImage for the channel pattern tool, a row at a time.
#include "swizzle/swizzle.h"
#include "output_pixel.h"

#include <cstddef>

namespace {

unsigned char channel_value(const unsigned char* pixel, size_t bytes_per_pixel, char code)
{
    size_t channel = size_t(code) % 4;
    // Without an alpha byte the alpha channel is opaque; the byte after the
    // pixel belongs to the next one, or lies past the block.
    unsigned char value = channel < bytes_per_pixel ? pixel[channel] : 255;
    return code > 3 ? 255 - value : value;
}

} // namespace

void pattern_from_letters(const char* letters, size_t max_letters, pattern_codes& codes)
{
    for (size_t i = 0; i < sizeof codes; i++)
        codes[i] = 0;
    for (size_t i = 0; i < sizeof codes && i < max_letters && letters[i] != '\0'; i++)
        codes[i] = letters[i];
    convert_pattern(codes);
}

void swizzle_row(const unsigned char* in, unsigned char* out, uint32_t width, size_t bytes_per_pixel,
                 const pattern_codes& codes)
{
    size_t channels = bytes_per_pixel > 3 ? 4 : 3;
    for (uint32_t x = 0; x < width; x++) {
        const unsigned char* pixel = in + x * bytes_per_pixel;
        unsigned char value[4];
        for (size_t c = 0; c < channels; c++)
            value[c] = channel_value(pixel, bytes_per_pixel, codes[c]);
        unsigned char* o = readimg(out, x, 0, width, bytes_per_pixel);
        for (size_t c = 0; c < channels; c++)
            o[c] = value[c];
    }
}

void ModifyImage(uint32_t width, uint32_t height, int bit_depth, int alpha, unsigned char** rows,
                 unsigned char* out, const pattern_codes& codes)
{
    size_t bytes_per_pixel = size_t(bit_depth / 8) * (alpha ? 4 : 3);
    for (uint32_t y = 0; y < height; y++)
        swizzle_row(rows[y], readimg(out, 0, y, width, bytes_per_pixel), width, bytes_per_pixel, codes);
}
