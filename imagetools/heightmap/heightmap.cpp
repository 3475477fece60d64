// The height map tool's transformation: the integration pass, row by row,
// then the scaling pass.
#include "heightmap/heightmap.h"
#include "i18n/i18n.h"
#include "pngio/image_size.h"
#include "readimg.h"

#include <cstdio>
#include <string>
#include <cstdlib>

namespace {

// Height of (x, y) from its left and upper neighbours, already computed.
// Each prediction is rounded to float on its own, and their mean once.
float integrate_pixel(float* field, uint32_t x, uint32_t y, uint32_t width, const unsigned char* pixel)
{
    // The first pixel is the anchor: the other heights are sums of slopes counted from this 0.
    if (x == 0 && y == 0)
        return 0;
    // The top row has no upper neighbour, so red alone carries the height along it. A byte of 127
    // is level: after a height of 2, red 130 gives 2 + 130 - 127 = 5.
    if (y == 0)
        return (*readimg(field, x - 1, 0, width) + pixel[0]) - 127.0f;
    if (x == 0)
        return (*readimg(field, 0, y - 1, width) + pixel[1]) - 127.0f;
    // Inside the image both paths count equally: 4 above with green 130 predicts 7, 5 to the left
    // with red 127 predicts 5, and the height is 6.
    float from_above = (*readimg(field, x, y - 1, width) + pixel[1]) - 127.0f;
    float from_left = (*readimg(field, x - 1, y, width) + pixel[0]) - 127.0f;
    return float(0.5 * double(from_above) + 0.5 * double(from_left));
}

image_alloc allocate(uint32_t width, uint32_t height, size_t element, void*& block)
{
    size_t bytes;
    if (!image_bytes(width, height, element, bytes))
        return image_alloc::too_large;
    // malloc(0) may return null, which would pass for memory running out, so an empty image asks
    // for one byte.
    block = malloc(bytes ? bytes : 1);
    return block ? image_alloc::ok : image_alloc::out_of_memory;
}

} // namespace

image_alloc start_height_field(uint32_t width, uint32_t height, height_field& field)
{
    field = height_field{};
    void* heights = nullptr;
    void* kept = nullptr;
    image_alloc result = allocate(width, height, sizeof(float), heights);
    // The field takes the block before the result is looked at, so the heights are not leaked when
    // the second allocation fails.
    field.heights.reset(static_cast<float*>(heights));
    if (result == image_alloc::ok)
        result = allocate(width, height, 3, kept);
    field.kept.reset(static_cast<unsigned char*>(kept));
    field.width = width;
    field.height = height;
    return result;
}

// Call once per row, from the top down, and at most height times: rows_done alone picks the row,
// and nothing checks it against the height.
void integrate_row(height_field& field, const unsigned char* row, size_t bytes_per_pixel)
{
    uint32_t y = field.rows_done++;
    uint32_t width = field.width;
    float* heights = field.heights.get();
    unsigned char* kept = field.kept.get() + size_t(y) * width * 3;
    float minimum = field.minimum, maximum = field.maximum;
    for (uint32_t x = 0; x < width; x++) {
        // The pixel's bytes are taken before its height is stored: a plain
        // source's heights are stored over its own rows (integrate_plain).
        const unsigned char* from = row + x * bytes_per_pixel;
        const unsigned char pixel[3] = {from[0], from[1], from[2]};
        // integrate_pixel, its neighbours' addresses taken without checks:
        // x - 1 and y - 1 are used only where they exist.
        float h;
        if (x == 0 || y == 0) {
            h = integrate_pixel(heights, x, y, width, pixel);
        } else {
            // The cast to ptrdiff_t is needed because negating a uint32_t wraps: a width of 256
            // would index 4294967040 floats ahead instead of one row back.
            float* here = heights + size_t(y) * width + x;
            // Same arithmetic as integrate_pixel, in the same order of rounding; change both
            // together, or the borders and the inside will disagree.
            float from_above = (here[-ptrdiff_t(width)] + pixel[1]) - 127.0f;
            float from_left = (here[-1] + pixel[0]) - 127.0f;
            h = float(0.5 * double(from_above) + 0.5 * double(from_left));
        }
        heights[size_t(y) * width + x] = h;
        if (minimum > h)
            minimum = h;
        if (h > maximum)
            maximum = h;
        // Stored as green, blue, red, the order in which height_rows puts them after the height. A
        // source's alpha is not kept.
        kept[3 * x] = pixel[1];
        kept[3 * x + 1] = pixel[2];
        kept[3 * x + 2] = pixel[0];
    }
    field.minimum = minimum;
    field.maximum = maximum;
}

// Needs the minimum and maximum of the whole image, so call it after the last integrate_row. Rows
// y to y + count - 1 go to the start of out, four bytes a pixel.
void height_rows(const height_field& field, uint32_t y, uint32_t count, unsigned char* out)
{
    float span = field.maximum - field.minimum;
    for (uint32_t row = y; row < y + count; row++) {
        const float* heights = field.heights.get() + size_t(row) * field.width;
        const unsigned char* kept = field.kept.get() + size_t(row) * field.width * 3;
        for (uint32_t x = 0; x < field.width; x++) {
            // A level image has no span to divide by; 0.5 gives it 127 throughout.
            float t = span == 0 ? 0.5f : (heights[x] - field.minimum) / (field.maximum - field.minimum);
            unsigned char* o = readimg(out, x, row - y, field.width);
            // The cast cuts the fraction off: height 2 in a range of 0 to 8 gives 63.75, stored as
            // 63.
            o[0] = static_cast<unsigned char>(static_cast<int>(255.0f * t));
            o[1] = kept[3 * x];
            o[2] = kept[3 * x + 1];
            o[3] = kept[3 * x + 2];
        }
    }
}

// On failure the reason is printed and out is left untouched.
bool ModifyImage(uint32_t width, uint32_t height, int bit_depth, int alpha, unsigned char** rows,
                 unsigned char* out)
{
    size_t bytes_per_pixel = size_t(bit_depth / 8) * (alpha ? 4 : 3);
    height_field field;
    switch (start_height_field(width, height, field)) {
    case image_alloc::ok:
        break;
    case image_alloc::too_large:
        fprintf(stderr, "%s\n",
                fill(_("Image too large: %s x %s pixels"), {std::to_string(width), std::to_string(height)})
                    .c_str());
        return false;
    default:
        fputs(_("Out of memory\n"), stderr);
        return false;
    }
    for (uint32_t y = 0; y < height; y++)
        integrate_row(field, rows[y], bytes_per_pixel);
    height_rows(field, 0, height, out);
    return true;
}
