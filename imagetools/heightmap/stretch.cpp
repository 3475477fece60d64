// Scaling heights to output levels.
#include "heightmap/stretch.h"

namespace {

// The level of height h out of top (255 or 65535). A field without a range
// sits in the middle, rounded down: 127 or 32767.
template <typename T> unsigned level(const height_view<T>& v, T h, T top, level_rounding rounding)
{
    const T span = v.maximum - v.minimum;
    if (rounding == level_rounding::truncate) {
        // Nothing clamps on this path, so heights must lie within the extremes. A quarter of the
        // way up, 255 * 0.25 = 63.75 becomes 63, where the rounding path gives 64.
        const T t = span == 0 ? T(0.5) : (h - v.minimum) / (v.maximum - v.minimum);
        return unsigned(static_cast<int>(top * t));
    }
    if (span == 0)
        return unsigned(top) / 2;
    // Heights beyond the extremes (filled in where no normal was) clamp.
    const T scaled = top * ((h - v.minimum) / span) + T(0.5);
    // Written as a negation so that a NaN also ends here, before the conversion to int, which is
    // undefined for it.
    if (!(scaled >= T(0)))
        return 0;
    // The maximum itself scales to top + 0.5 and is caught here as top.
    return scaled >= top ? unsigned(top) : unsigned(static_cast<int>(scaled));
}

} // namespace

template <typename T>
void StretchToRgba(const height_view<T>& v, level_rounding rounding, const slope_source& source,
                   unsigned char* out)
{
    for (uint32_t y = 0; y < v.height; y++) {
        const T* row = v.values + y * v.stride;
        for (uint32_t x = 0; x < v.width; x++) {
            const unsigned char* pixel = source_pixel(source, x, y);
            unsigned char* o = out + 4 * (size_t(y) * v.width + x);
            // Red takes the height; green and blue keep the source's own, and its red moves to
            // alpha.
            o[0] = static_cast<unsigned char>(level(v, row[x], T(255), rounding));
            o[1] = sample_byte(source, pixel, 1);
            o[2] = sample_byte(source, pixel, 2);
            o[3] = sample_byte(source, pixel, 0);
        }
    }
}

template <typename T>
void StretchToGrey(const height_view<T>& v, level_rounding rounding, int bits, unsigned char* out)
{
    const T top = bits == 16 ? T(65535) : T(255);
    const size_t bytes = bits == 16 ? 2 : 1;
    for (uint32_t y = 0; y < v.height; y++) {
        // Rows of heights lie stride values apart, while the output has no gaps.
        const T* row = v.values + y * v.stride;
        for (uint32_t x = 0; x < v.width; x++) {
            const unsigned value = level(v, row[x], top, rounding);
            unsigned char* o = out + bytes * (size_t(y) * v.width + x);
            // High byte first, the order PNG stores 16-bit samples in: 300 is written as 1, 44.
            if (bytes == 2)
                *o++ = static_cast<unsigned char>(value >> 8);
            *o = static_cast<unsigned char>(value);
        }
    }
}

// The template bodies are in this source file only, so each height type used elsewhere has to be
// instantiated here or linking fails.
template void StretchToRgba<float>(const height_view<float>&, level_rounding, const slope_source&,
                                   unsigned char*);
template void StretchToRgba<double>(const height_view<double>&, level_rounding, const slope_source&,
                                    unsigned char*);
template void StretchToGrey<float>(const height_view<float>&, level_rounding, int, unsigned char*);
template void StretchToGrey<double>(const height_view<double>&, level_rounding, int, unsigned char*);
