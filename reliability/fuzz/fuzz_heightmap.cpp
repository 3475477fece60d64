// Fuzz target for heightmap: reading the input (its chunk CRCs made to
// match), whole and row by row, the height map transformation row by row,
// then the writer and a read back of its output.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "heightmap/heightmap.h"
#include "png_harness.h"
#include "png_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string png = with_chunk_crcs(data, size);
    if (declares_slow_size(png))
        return 0;
    pixel_image image;
    if (!read_png_bytes(reinterpret_cast<const uint8_t*>(png.data()), png.size(), {}, image))
        return 0;
    const image_format& in = image.format;
    height_field field;
    pixel_image out;
    if (start_height_field(in.width, in.height, field) != image_alloc::ok
        || make_image(image_format{in.width, in.height, 8, 6}, out) != image_alloc::ok)
        return 0;
    for (uint32_t y = 0; y < in.height; y++)
        integrate_row(field, image_row(image, y), size_t(channels_of(in.color_type)));
    FUZZ_CHECK(field.minimum <= 0 && field.maximum >= 0);
    height_rows(field, 0, in.height, out.pixels.get());
    check_png_roundtrip(out);
    return 0;
}
