// ModifyImage for the channel pattern tool.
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

void ModifyImage(uint32_t width, uint32_t height, int bit_depth, int alpha, unsigned char** rows,
                 unsigned char* out, const pattern_codes& codes)
{
    size_t bytes_per_pixel = size_t(bit_depth / 8) * (alpha ? 4 : 3);
    size_t channels = bytes_per_pixel > 3 ? 4 : 3;
    for (uint32_t y = 0; y < height; y++) {
        for (uint32_t x = 0; x < width; x++) {
            const unsigned char* pixel = rows[y] + x * bytes_per_pixel;
            unsigned char* o = readimg(out, x, y, width, bytes_per_pixel);
            for (size_t c = 0; c < channels; c++)
                o[c] = channel_value(pixel, bytes_per_pixel, codes[c]);
        }
    }
}
