// Marking the pixels of a unit normal map that hold no normal.
#include "heightmap/normal_mask.h"

#include <cmath>
#include <new>

namespace {

// Judges one pixel by its own samples, with no look at its neighbours; the decoding of the
// components follows the codes already set in the source.
bool holds_normal(const slope_source& s, const unsigned char* p)
{
    // A fourth sample exists only at 8 bytes a pixel with 16-bit samples or 4 with 8-bit ones, so
    // sample 3 isn't read otherwise. A 0 there rejects the pixel whatever its colour.
    if (s.bytes_per_pixel == (s.sixteen ? 8 : 4) && sample(s, p, 3) == 0)
        return false;
    const unsigned top = sample_top(s);
    const double x = normal_component(sample(s, p, 0), top, s.codes),
                 y = normal_component(sample(s, p, 1), top, s.codes),
                 z = normal_component(sample(s, p, 2), top, s.codes);
    return std::fabs(std::sqrt(x * x + y * y + z * z) - 1) <= normal_length_tolerance;
}

} // namespace

height_status MarkNormals(const slope_source& s, std::vector<unsigned char>& mask, size_t& left_out)
{
    mask.clear();
    left_out = 0;
    try {
        for (uint32_t y = 0; y < s.height; y++) {
            const unsigned char* p = source_pixel(s, 0, y);
            for (uint32_t x = 0; x < s.width; x++, p += s.bytes_per_pixel) {
                if (holds_normal(s, p))
                    continue;
                // The mask is made at the first rejected pixel, filled with 1 for those already
                // passed; it stays empty when all hold normals.
                if (mask.empty())
                    mask.assign(size_t(s.width) * s.height, 1);
                mask[size_t(y) * s.width + x] = 0;
                left_out++;
            }
        }
    } catch (const std::bad_alloc&) {
        mask.clear();
        return allocation_failed(image_alloc::out_of_memory, s.width, s.height);
    }
    return {};
}
