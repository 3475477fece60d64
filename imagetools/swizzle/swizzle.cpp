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

namespace {

// The rows of a source of N bytes a pixel (3 or 4), the channel loops
// unrolled: from, invert and fixed as swizzle_row makes them.
template <size_t N>
void swizzle_pixels(const unsigned char* in, unsigned char* out, uint32_t width, const size_t (&from)[4],
                    const unsigned char (&invert)[4], const unsigned char (&fixed)[4])
{
    for (uint32_t x = 0; x < width; x++) {
        const unsigned char* pixel = in + size_t(x) * N;
        unsigned char value[N];
        for (size_t c = 0; c < N; c++)
            value[c] = from[c] < N ? static_cast<unsigned char>(pixel[from[c]] ^ invert[c]) : fixed[c];
        for (size_t c = 0; c < N; c++)
            out[size_t(x) * N + c] = value[c];
    }
}

} // namespace

void swizzle_row(const unsigned char* in, unsigned char* out, uint32_t width, size_t bytes_per_pixel,
                 const pattern_codes& codes)
{
    // Per output channel: the source byte to take, the mask that inverts it
    // (255 - v is v ^ 255 for a byte), and its value where the source lacks
    // that byte (alpha of an RGB source).
    size_t from[4];
    unsigned char invert[4], fixed[4];
    for (size_t c = 0; c < 4; c++) {
        from[c] = size_t(codes[c]) % 4;
        invert[c] = codes[c] > 3 ? 255 : 0;
        fixed[c] = channel_value(nullptr, 0, codes[c]);
    }
    if (bytes_per_pixel > 3)
        swizzle_pixels<4>(in, out, width, from, invert, fixed);
    else
        swizzle_pixels<3>(in, out, width, from, invert, fixed);
}

void ModifyImage(uint32_t width, uint32_t height, int bit_depth, int alpha, unsigned char** rows,
                 unsigned char* out, const pattern_codes& codes)
{
    size_t bytes_per_pixel = size_t(bit_depth / 8) * (alpha ? 4 : 3);
    for (uint32_t y = 0; y < height; y++)
        swizzle_row(rows[y], readimg(out, 0, y, width, bytes_per_pixel), width, bytes_per_pixel, codes);
}
