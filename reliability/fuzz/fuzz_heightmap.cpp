// Fuzz target for heightmap: reading the input (its chunk CRCs made to
// match), whole and row by row, the height map transformation row by row,
// then the writer and a read back of its output. Small images go through
// the options too (method, edges, normals, depth), taken from the input's
// last byte; a 16-bit output is written and read back as well.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "heightmap/height_options.h"
#include "heightmap/heightmap.h"
#include "png_harness.h"
#include "png_input.h"
#include "pngio/png_write.h"

namespace {

height_options options_from(uint8_t bits)
{
    height_options o;
    o.method = bits & 1 ? height_method::poisson : height_method::scan;
    o.edges = edge_choice((bits >> 1) % 3);
    o.encoding = slope_encoding((bits >> 3) % 3);
    o.depth = bits & 0x20 ? output_depth::grey16 : output_depth::rgba8;
    o.threads = bits & 0x40 ? 2 : 1;
    o.convention_auto = (bits & 0x80) != 0;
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

// A 16-bit grey output through the writer, on several threads: the file's
// header says 16-bit grey of the size, its rows hold the samples unfiltered,
// and the tools' reader takes it, as 8-bit RGB of each sample's high byte.
void check_grey16_roundtrip(const pixel_image& out)
{
    const uint32_t width = out.format.width, height = out.format.height;
    char* file = nullptr;
    size_t size = 0;
    std::FILE* stream = open_memstream(&file, &size);
    FUZZ_CHECK(stream != nullptr);
    const png_status written = write_png(stream, out, deflate_plan{3, 1 + size_t(width * 5 + height) % 512});
    std::fclose(stream);
    FUZZ_CHECK(written.ok());
    FUZZ_CHECK(size > 33 && std::memcmp(file + 12, "IHDR", 4) == 0);
    FUZZ_CHECK(be32(file + 16) == width && be32(file + 20) == height && file[24] == 16 && file[25] == 0);
    const std::vector<unsigned char> rows = png_scanlines(file, size, (out.row_bytes + 1) * height);
    for (uint32_t y = 0; y < height; y++) {
        const unsigned char* row = rows.data() + (out.row_bytes + 1) * y;
        FUZZ_CHECK(row[0] == 0 && std::memcmp(row + 1, image_row(out, y), out.row_bytes) == 0);
    }
    pixel_image back;
    const bool read = read_png_bytes(reinterpret_cast<const uint8_t*>(file), size, {}, back);
    std::free(file);
    FUZZ_CHECK(read && back.format.width == width && back.format.height == height);
    FUZZ_CHECK(back.format.color_type == 2);
    for (size_t i = 0; i < size_t(width) * height; i++) {
        const unsigned char* rgb = back.pixels.get() + 3 * i;
        FUZZ_CHECK(rgb[0] == out.pixels[2 * i] && rgb[1] == rgb[0] && rgb[2] == rgb[0]);
    }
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
    if (grey)
        check_grey16_roundtrip(out);
    else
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
