// Fuzz target for swizzle: the first four bytes of the input are the
// channel pattern (a NUL ends it early), the rest is the PNG file, its chunk
// CRCs made to match. Reading with the signature check, whole and row by
// row, the pattern transformation, then the writer and a read back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "png_harness.h"
#include "png_input.h"
#include "swizzle/swizzle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t pattern_size = size < sizeof(pattern_codes) ? size : sizeof(pattern_codes);
    std::string png = with_chunk_crcs(data + pattern_size, size - pattern_size);
    if (declares_slow_size(png))
        return 0;
    png_read_options options;
    options.check_signature = true;
    pixel_image image;
    if (!read_png_bytes(reinterpret_cast<const uint8_t*>(png.data()), png.size(), options, image))
        return 0;
    pattern_codes codes;
    pattern_from_letters(reinterpret_cast<const char*>(data), pattern_size, codes);
    size_t bytes_per_pixel = size_t(channels_of(image.format.color_type));
    for (uint32_t y = 0; y < image.format.height; y++)
        swizzle_row(image_row(image, y), image_row(image, y), image.format.width, bytes_per_pixel, codes);
    check_png_roundtrip(image);
    return 0;
}
