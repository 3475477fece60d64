// Fuzz target for heightmap: reading the input (its chunk CRCs made to
// match), whole and row by row, the height map transformation row by row,
// then the writer and a read back of its output. Small images go through
// the options too (method, edges, normals, depth), taken from the input's
// last byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "heightmap/height_options.h"
#include "heightmap/heightmap.h"
#include "png_harness.h"
#include "png_input.h"

namespace {

height_options options_from(uint8_t bits)
{
    height_options o;
    o.method = bits & 1 ? height_method::poisson : height_method::scan;
    o.edges = edge_choice((bits >> 1) % 3);
    o.encoding = slope_encoding((bits >> 3) % 3);
    o.depth = bits & 0x20 ? output_depth::grey16 : output_depth::rgba8;
    o.threads = bits & 0x40 ? 2 : 1;
    return o;
}

// The levels of out: all in the middle for a flat field, else reaching
// both 0 and the top.
void check_levels(const pixel_image& out)
{
    const bool grey = out.format.bit_depth == 16;
    const uint32_t pixels = out.format.width * out.format.height;
    unsigned low = 65535, high = 0;
    for (uint32_t i = 0; i < pixels; i++) {
        const unsigned char* p = out.pixels.get() + size_t(i) * (grey ? 2 : 4);
        const unsigned level = grey ? p[0] * 256u + p[1] : p[0];
        low = std::min(low, level);
        high = std::max(high, level);
    }
    const unsigned top = grey ? 65535 : 255;
    FUZZ_CHECK((low == top / 2 && high == top / 2) || (low == 0 && high == top));
}

void check_options(const pixel_image& image, uint8_t bits)
{
    const height_options options = options_from(bits);
    pixel_image out;
    height_status status = MakeHeightMap(image, options, out);
    FUZZ_CHECK(status.ok);
    const bool grey = options.depth == output_depth::grey16;
    FUZZ_CHECK(out.format.bit_depth == (grey ? 16 : 8) && out.format.color_type == (grey ? 0 : 6));
    check_levels(out);
    // The tools' reader gives 8-bit RGB back for 16-bit grey, so only the
    // RGBA output can come back unchanged.
    if (!grey)
        check_png_roundtrip(out);
}

} // namespace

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
    if (uint64_t(in.width) * in.height <= 64 * 64)
        check_options(image, data[size - 1]);
    return 0;
}
