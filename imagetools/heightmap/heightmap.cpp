// ModifyImage for the height map tool: integration pass, then scaling pass.
#include "heightmap/heightmap.h"
#include "heightmap/stretch.h"
#include "pngio/image_size.h"
#include "readimg.h"
#include "scan.h"

#include <cstdlib>

namespace {

// The prediction of a height from a neighbour already computed and the
// slope between them: axis 0 from the left (red), 1 from above (green).
struct byte_step {
    const slope_source& s;
    float operator()(float neighbour, uint32_t x, uint32_t y, int axis) const
    {
        return (neighbour + s.rows[y][x * s.bytes_per_pixel + axis]) - 127.0f;
    }
};

struct normal_step {
    const slope_source& s;
    float operator()(float neighbour, uint32_t x, uint32_t y, int axis) const
    {
        return neighbour + float(axis == 0 ? slope_x(s, x, y) : slope_y(s, x, y));
    }
};

// Height of (x, y) from its left and upper neighbours, already computed.
// Each prediction is rounded to float on its own, and their mean once.
template <typename Step>
float integrate_pixel(float* field, uint32_t x, uint32_t y, uint32_t width, Step step)
{
    if (x == 0 && y == 0)
        return 0;
    if (y == 0)
        return step(*readimg(field, x - 1, 0, width), x, 0, 0);
    if (x == 0)
        return step(*readimg(field, 0, y - 1, width), 0, y, 1);
    float from_above = step(*readimg(field, x, y - 1, width), x, y, 1);
    float from_left = step(*readimg(field, x - 1, y, width), x, y, 0);
    return float(0.5 * double(from_above) + 0.5 * double(from_left));
}

template <typename Step> void integrate(scan_field& f, uint32_t width, uint32_t height, Step step)
{
    float* field = f.values.get();
    for (uint32_t y = 0; y < height; y++) {
        for (uint32_t x = 0; x < width; x++) {
            float h = integrate_pixel(field, x, y, width, step);
            *readimg(field, x, y, width) = h;
            if (f.minimum > h)
                f.minimum = h;
            if (h > f.maximum)
                f.maximum = h;
        }
    }
}

} // namespace

bool ScanHeights(const slope_source& source, scan_field& field)
{
    field.values.reset(static_cast<float*>(alloc_image(source.width, source.height, sizeof(float))));
    if (!field.values)
        return false;
    field.minimum = field.maximum = 0;
    if (source.encoding == slope_encoding::bytes)
        integrate(field, source.width, source.height, byte_step{source});
    else
        integrate(field, source.width, source.height, normal_step{source});
    return true;
}

bool ModifyImage(uint32_t width, uint32_t height, int bit_depth, int alpha, unsigned char** rows,
                 unsigned char* out)
{
    slope_source source{width, height, rows, size_t(bit_depth / 8) * (alpha ? 4 : 3), slope_encoding::bytes};
    scan_field field;
    if (!ScanHeights(source, field))
        return false;
    height_view<float> view{field.values.get(), width, height, width, field.minimum, field.maximum};
    StretchToRgba(view, level_rounding::truncate, source, out);
    return true;
}

bool MakeHeightMap(decoded_image& image)
{
    const decoded_image in = image;
    auto out = static_cast<unsigned char*>(alloc_image(in.width, in.height, 4));
    const bool modified =
        out && ModifyImage(in.width, in.height, in.bit_depth, in.color_type & PNG_HAS_ALPHA, in.rows, out);
    free_image(image);
    if (!modified) {
        free(out);
        return false;
    }
    image = {in.width, in.height, in.bit_depth, PNG_COLOR_TYPE_RGB_ALPHA, out, nullptr};
    return true;
}
