// Fuzz target for swizzle: the first four bytes of the input are the
// channel pattern (a NUL ends it early), the rest is the PNG file, its chunk
// CRCs made to match. ReadPNG with its signature check, the pattern transformation, then WritePNG and a
// read back of its output.
#include <cstddef>
#include <cstdint>
#include <string>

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
    const size_t pattern_size = size < sizeof(pattern_codes) ? size : sizeof(pattern_codes);
    std::string png = with_chunk_crcs(data + pattern_size, size - pattern_size);
    if (declares_slow_size(png))
        return 0;
    decoded_image image;
    if (!read_png_bytes(reinterpret_cast<const uint8_t*>(png.data()), png.size(), image)
        || !SwizzleImage(image, reinterpret_cast<const char*>(data), pattern_size))
        return 0;
    check_png_roundtrip(image.pixels, image.width, image.height, image.color_type & PNG_HAS_ALPHA);
    return 0;
}
