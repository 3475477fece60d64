// ModifyImage for the channel pattern tool.
#include "swizzle/swizzle.h"
#include "output_pixel.h"
#include "pngio/image_size.h"

#include <cstddef>
#include <cstdlib>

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

bool SwizzleImage(decoded_image& image, const char* letters, size_t max_letters)
{
    const decoded_image in = image;
    auto out = static_cast<unsigned char*>(alloc_image(in.width, in.height, 4));
    if (out) {
        pattern_codes pattern = {};
        for (size_t i = 0; i < sizeof pattern && i < max_letters && letters[i] != '\0'; i++)
            pattern[i] = letters[i];
        convert_pattern(pattern);
        ModifyImage(in.width, in.height, in.bit_depth, in.color_type & PNG_HAS_ALPHA, in.rows, out, pattern);
    }
    free_image(image);
    if (!out)
        return false;
    image = {in.width, in.height, in.bit_depth, in.color_type, out, nullptr};
    return true;
}
