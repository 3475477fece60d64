// Heights to output pixels: each height's place between the lowest and the
// highest, scaled to 0..255 or 0..65535.
#pragma once

#include "heightmap/slopes.h"

#include <cstddef>
#include <cstdint>

// A field of heights of type T (float for the scan, double for poisson)
// with rows of stride values, and its extremes.
template <typename T> struct height_view {
    const T* values;
    uint32_t width, height;
    size_t stride;
    T minimum, maximum;
};

// How a fraction t of the range becomes a level: scan truncates top * t
// toward zero, as the tool always has; poisson rounds it to the nearest.
enum class level_rounding { truncate, nearest };

// Writes the RGBA output: red the level of the height, green and blue the
// source's, alpha the source red.
template <typename T>
void StretchToRgba(const height_view<T>& heights, level_rounding rounding, const slope_source& source,
                   unsigned char* out);

// Writes the grey output of bits 8 or 16 (most significant byte first).
template <typename T>
void StretchToGrey(const height_view<T>& heights, level_rounding rounding, int bits, unsigned char* out);
