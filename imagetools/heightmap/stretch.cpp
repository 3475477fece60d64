// Scaling heights to output levels.
#include "heightmap/stretch.h"

namespace {

// The level of height h out of top (255 or 65535). A field without a range
// sits in the middle, rounded down: 127 or 32767.
template <typename T> unsigned level(const height_view<T>& v, T h, T top, level_rounding rounding)
{
    const T span = v.maximum - v.minimum;
    if (rounding == level_rounding::truncate) {
        const T t = span == 0 ? T(0.5) : (h - v.minimum) / (v.maximum - v.minimum);
        return unsigned(static_cast<int>(top * t));
    }
    if (span == 0)
        return unsigned(top) / 2;
    const T scaled = top * ((h - v.minimum) / span) + T(0.5);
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
            o[0] = static_cast<unsigned char>(level(v, row[x], T(255), rounding));
            o[1] = pixel[1];
            o[2] = pixel[2];
            o[3] = pixel[0];
        }
    }
}

template <typename T>
void StretchToGrey16(const height_view<T>& v, level_rounding rounding, unsigned char* out)
{
    for (uint32_t y = 0; y < v.height; y++) {
        const T* row = v.values + y * v.stride;
        for (uint32_t x = 0; x < v.width; x++) {
            const unsigned value = level(v, row[x], T(65535), rounding);
            unsigned char* o = out + 2 * (size_t(y) * v.width + x);
            o[0] = static_cast<unsigned char>(value >> 8);
            o[1] = static_cast<unsigned char>(value);
        }
    }
}

template void StretchToRgba<float>(const height_view<float>&, level_rounding, const slope_source&,
                                   unsigned char*);
template void StretchToRgba<double>(const height_view<double>&, level_rounding, const slope_source&,
                                    unsigned char*);
template void StretchToGrey16<float>(const height_view<float>&, level_rounding, unsigned char*);
template void StretchToGrey16<double>(const height_view<double>&, level_rounding, unsigned char*);
