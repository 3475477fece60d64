// Fuzz target for swizzle: the first four bytes of the input are the
// channel pattern (a NUL ends it early), the rest is the PNG file, its chunk
// CRCs made to match. ReadPNG with its signature check, the pattern transformation, then WritePNG and a
// read back of its output.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pngio/image_size.h"
#include "png_harness.h"
#include "png_input.h"
#include "pngio/pngio.h"
#include "swizzle/swizzle.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    check_png_signature = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pattern_codes pattern = {};
    size_t pattern_size = size < sizeof pattern ? size : sizeof pattern;
    for (size_t i = 0; i < pattern_size && data[i] != 0; i++)
        pattern[i] = static_cast<char>(data[i]);

    std::string png = with_chunk_crcs(data + pattern_size, size - pattern_size);
    if (declares_slow_size(png))
        return 0;
    decoded_png image;
    if (!read_png_bytes(reinterpret_cast<const uint8_t*>(png.data()), png.size(), image))
        return 0;
    int alpha = image.color_type & PNG_HAS_ALPHA;
    auto out = static_cast<unsigned char*>(alloc_image(image.width, image.height, 4));
    if (out != nullptr) {
        convert_pattern(pattern);
        ModifyImage(image.width, image.height, image.bit_depth, alpha, image.rows, out, pattern);
    }
    std::free(image.rows);
    std::free(image.pixels);
    if (out != nullptr)
        check_png_roundtrip(out, image.width, image.height, alpha);
    return 0;
}
