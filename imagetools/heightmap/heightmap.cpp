// ModifyImage for the height map tool: integration pass, then scaling pass.
#include "heightmap/heightmap.h"
#include "pngio/image_size.h"
#include "readimg.h"

#include <cstdlib>

namespace {

struct height_range {
    float minimum = 0;
    float maximum = 0;
};

// Height of (x, y) from its left and upper neighbours, already computed.
// Each prediction is rounded to float on its own, and their mean once.
float integrate_pixel(float* field, uint32_t x, uint32_t y, uint32_t width, const unsigned char* pixel)
{
    if (x == 0 && y == 0)
        return 0;
    if (y == 0)
        return (*readimg(field, x - 1, 0, width) + pixel[0]) - 127.0f;
    if (x == 0)
        return (*readimg(field, 0, y - 1, width) + pixel[1]) - 127.0f;
    float from_above = (*readimg(field, x, y - 1, width) + pixel[1]) - 127.0f;
    float from_left = (*readimg(field, x - 1, y, width) + pixel[0]) - 127.0f;
    return float(0.5 * double(from_above) + 0.5 * double(from_left));
}

height_range integrate(float* field, uint32_t width, uint32_t height, unsigned char** rows,
                       size_t bytes_per_pixel)
{
    height_range range;
    for (uint32_t y = 0; y < height; y++) {
        for (uint32_t x = 0; x < width; x++) {
            float h = integrate_pixel(field, x, y, width, rows[y] + x * bytes_per_pixel);
            *readimg(field, x, y, width) = h;
            if (range.minimum > h)
                range.minimum = h;
            if (h > range.maximum)
                range.maximum = h;
        }
    }
    return range;
}

void scale(float* field, height_range range, uint32_t width, uint32_t height, unsigned char** rows,
           size_t bytes_per_pixel, unsigned char* out)
{
    float span = range.maximum - range.minimum;
    for (uint32_t y = 0; y < height; y++) {
        for (uint32_t x = 0; x < width; x++) {
            const unsigned char* pixel = rows[y] + x * bytes_per_pixel;
            float h = *readimg(field, x, y, width);
            float t = span == 0 ? 0.5f : (h - range.minimum) / (range.maximum - range.minimum);
            unsigned char* o = readimg(out, x, y, width);
            o[0] = static_cast<unsigned char>(static_cast<int>(255.0f * t));
            o[1] = pixel[1];
            o[2] = pixel[2];
            o[3] = pixel[0];
        }
    }
}

} // namespace

bool ModifyImage(uint32_t width, uint32_t height, int bit_depth, int alpha, unsigned char** rows,
                 unsigned char* out)
{
    size_t bytes_per_pixel = size_t(bit_depth / 8) * (alpha ? 4 : 3);
    auto field = static_cast<float*>(alloc_image(width, height, sizeof(float)));
    if (!field)
        return false;
    height_range range = integrate(field, width, height, rows, bytes_per_pixel);
    scale(field, range, width, height, rows, bytes_per_pixel, out);
    free(field);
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
