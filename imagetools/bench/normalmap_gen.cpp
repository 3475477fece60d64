// A bumpy surface made of rounded hills and dents over a gentle ripple,
// turned into per-pixel slopes.
#include "normalmap_gen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Adds one cosine-shaped hill (or dent, for a negative amplitude) of the
// given radius around (cx, cy).
void add_bump(std::vector<float>& field, uint32_t width, uint32_t height, float cx, float cy, float radius,
              float amplitude)
{
    // Clips the bump's square to the image: cx 10 with radius 40 starts at 0, not -30.
    int x0 = std::max(0, int(cx - radius)), x1 = std::min(int(width) - 1, int(cx + radius));
    int y0 = std::max(0, int(cy - radius)), y1 = std::min(int(height) - 1, int(cy + radius));
    for (int y = y0; y <= y1; y++) {
        for (int x = x0; x <= x1; x++) {
            // The height is amplitude * radius at the centre and falls smoothly to 0 at the rim.
            // Scaling by the radius makes the steepest slope about 1.57 * amplitude whatever the
            // bump's size.
            float d = std::hypot(float(x) - cx, float(y) - cy);
            if (d < radius)
                field[size_t(y) * width + x] +=
                    amplitude * radius * 0.5f * (1 + std::cos(3.14159265f * d / radius));
        }
    }
}

std::vector<float> surface(uint32_t width, uint32_t height, unsigned seed)
{
    std::vector<float> field(size_t(width) * height);
    for (uint32_t y = 0; y < height; y++)
        for (uint32_t x = 0; x < width; x++)
            field[size_t(y) * width + x] = 300 * std::sin(float(x) / 24.0f) * std::cos(float(y) / 31.0f);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0, 1);
    // One bump per 1500 pixels, and at least one: 256 x 256 gets 43 + 1 = 44.
    size_t bumps = size_t(width) * height / 1500 + 1;
    for (size_t i = 0; i < bumps; i++) {
        // Radii run from 4 to 40 and amplitudes from 8 to 28, about three in ten of them negative.
        float radius = 4 + 36 * unit(random);
        float amplitude = (unit(random) < 0.3f ? -1 : 1) * (8 + 20 * unit(random));
        add_bump(field, width, height, unit(random) * float(width), unit(random) * float(height), radius,
                 amplitude);
    }
    return field;
}

unsigned char slope_byte(float slope)
{
    // Level ground is 127. Slopes below -127 or above 128 are cut to 0 or 255 instead of wrapping.
    return static_cast<unsigned char>(std::clamp(std::lround(127 + slope), 0L, 255L));
}

} // namespace

bool make_normal_map(uint32_t width, uint32_t height, unsigned seed, pixel_image& image)
{
    if (make_image(image_format{width, height, 8, 6}, image) != image_alloc::ok) {
        fputs("Out of memory\n", stderr);
        return false;
    }
    unsigned char* pixels = image.pixels.get();
    std::vector<float> field = surface(width, height, seed);
    // Seeded apart from the surface, so the grain does not repeat the numbers that placed the
    // bumps.
    std::mt19937 random(seed + 1);
    for (uint32_t y = 0; y < height; y++) {
        for (uint32_t x = 0; x < width; x++) {
            float h = field[size_t(y) * width + x];
            // Slopes from the left and upper neighbours, with a little grain.
            float dx = (x ? h - field[size_t(y) * width + x - 1] : 0) + float(int(random() % 3) - 1);
            // The remainder becomes an int before 1 is taken off, or 0 - 1 would wrap. The top row
            // has no upper neighbour and gets grain alone.
            float dy = (y ? h - field[size_t(y - 1) * width + x] : 0) + float(int(random() % 3) - 1);
            unsigned char* p = pixels + (size_t(y) * width + x) * 4;
            p[0] = slope_byte(dx);
            p[1] = slope_byte(dy);
            // The upward part of the normal (dx, dy, 48), scaled to 255: level ground gives 255,
            // and dx 48 with dy 0 gives 180. The root is at least 48, so the result fits a byte.
            p[2] = static_cast<unsigned char>(std::lround(255 * 48 / std::sqrt(dx * dx + dy * dy + 48 * 48)));
            p[3] = 255;
        }
    }
    return true;
}
