// A tileable brick wall, turned into a unit normal map as a baking program
// writes one: central differences, green up, each component rounded.
#include "normalmap_gen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Bricks of 64 x 32 pixels, every other row shifted by half a brick, with
// 4 pixels of mortar between them; each brick rises 6 over a bevel of 5
// pixels and leans a little its own way.
double brick(int x, int y, const std::vector<double>& leans)
{
    const int row = y / 32, shift = row % 2 ? 32 : 0;
    const int bx = (x + shift) % 64, by = y % 32;
    const double d = std::min({bx - 2, 61 - bx, by - 2, 29 - by}) + 0.5;
    if (d <= 0)
        return 0;
    const double t = std::min(d / 5, 1.0);
    const size_t which = size_t(row * 7 + (x + shift) / 64) % leans.size();
    return 6 * t * t * (3 - 2 * t) + leans[which] * (bx - 32) / 32.0;
}

// The wall of a width x height tile: bricks, a faint grain of waves whose
// periods divide the tile, and a few chips knocked out of it.
std::vector<double> wall(uint32_t width, uint32_t height, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> leans(16);
    for (double& lean : leans)
        lean = unit(random) - 0.5;
    std::vector<double> h(size_t(width) * height);
    const double tau = 2 * M_PI;
    for (uint32_t y = 0; y < height; y++)
        for (uint32_t x = 0; x < width; x++)
            h[size_t(y) * width + x] = brick(int(x), int(y), leans)
                                       + 0.4 * std::sin(tau * (5.0 * x / width + 3.0 * y / height))
                                       + 0.3 * std::cos(tau * (11.0 * x / width - 7.0 * y / height));
    const size_t chips = size_t(width) * height / 4096 + 1;
    for (size_t i = 0; i < chips; i++) {
        const double cx = unit(random) * width, cy = unit(random) * height, r = 3 + 5 * unit(random);
        for (int dy = -int(r); dy <= int(r); dy++) {
            for (int dx = -int(r); dx <= int(r); dx++) {
                const double d = std::hypot(dx, dy);
                if (d >= r)
                    continue;
                const uint32_t x = uint32_t(int64_t(std::floor(cx)) + dx + width) % width;
                const uint32_t y = uint32_t(int64_t(std::floor(cy)) + dy + height) % height;
                h[size_t(y) * width + x] -= 1.5 * (1 + std::cos(M_PI * d / r));
            }
        }
    }
    return h;
}

unsigned char code(double n)
{
    return static_cast<unsigned char>(std::clamp(std::lround((n + 1) / 2 * 255), 0L, 255L));
}

} // namespace

bool make_unit_normal_map(uint32_t width, uint32_t height, unsigned seed, pixel_image& image)
{
    if (make_image(image_format{width, height, 8, 2}, image) != image_alloc::ok) {
        fputs("Out of memory\n", stderr);
        return false;
    }
    const std::vector<double> h = wall(width, height, seed);
    auto at = [&](uint32_t x, uint32_t y) { return h[size_t(y % height) * width + x % width]; };
    for (uint32_t y = 0; y < height; y++) {
        unsigned char* p = image_row(image, y);
        for (uint32_t x = 0; x < width; x++, p += 3) {
            // Rows go down, green points up: n is along (-gx, gy, 1).
            const double gx = (at(x + 1, y) - at(x + width - 1, y)) / 2;
            const double gy = (at(x, y + 1) - at(x, y + height - 1)) / 2;
            const double length = std::sqrt(gx * gx + gy * gy + 1);
            p[0] = code(-gx / length);
            p[1] = code(gy / length);
            p[2] = code(1 / length);
        }
    }
    return true;
}
