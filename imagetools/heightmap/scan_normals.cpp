// The row scan of normal map slopes.
#include "heightmap/scan_normals.h"
#include "pngio/image_size.h"

#include <cstdlib>

namespace {

// Height of (x, y) from its left and upper neighbours, already computed.
float scan_pixel(const float* field, const slope_source& s, uint32_t x, uint32_t y)
{
    const size_t i = size_t(y) * s.width + x;
    // The corner and the two borders are told apart first, since i - 1 and i - s.width would
    // otherwise reach outside the row or the field.
    if (x == 0 && y == 0)
        return 0;
    if (y == 0)
        return field[i - 1] + float(slope_x(s, x, y));
    if (x == 0)
        return field[i - s.width] + float(slope_y(s, x, y));
    const float from_above = field[i - s.width] + float(slope_y(s, x, y));
    const float from_left = field[i - 1] + float(slope_x(s, x, y));
    // Halved and added in double, then rounded to float: 3 from above and 4 from the left give
    // 3.5.
    return float(0.5 * double(from_above) + 0.5 * double(from_left));
}

} // namespace

image_alloc ScanNormals(const slope_source& source, scan_field& field)
{
    size_t bytes;
    if (!image_bytes(source.width, source.height, sizeof(float), bytes))
        return image_alloc::too_large;
    // malloc may answer a request for 0 bytes with null, which would pass for a lack of memory.
    field.values.reset(static_cast<float*>(malloc(bytes ? bytes : 1)));
    if (!field.values)
        return image_alloc::out_of_memory;
    float* values = field.values.get();
    field.minimum = field.maximum = 0;
    // Rows go downwards and pixels rightwards because scan_pixel reads the left and upper heights
    // already stored.
    for (uint32_t y = 0; y < source.height; y++) {
        for (uint32_t x = 0; x < source.width; x++) {
            const float h = scan_pixel(values, source, x, y);
            values[size_t(y) * source.width + x] = h;
            if (field.minimum > h)
                field.minimum = h;
            if (h > field.maximum)
                field.maximum = h;
        }
    }
    return image_alloc::ok;
}
