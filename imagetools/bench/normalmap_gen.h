// Makes realistic normal maps for the example images and the benchmark:
// slope bytes of a bumpy surface (red and green hold the horizontal and
// vertical slopes offset by 127, blue the upward part of the normal, alpha
// is opaque), and unit normal maps of a brick wall.
#pragma once

#include <cstdint>

#include "pngio/image.h"

// Makes a width x height RGBA image, the same for the same size and seed;
// false, "Out of memory" printed, when it cannot be allocated.
bool make_normal_map(uint32_t width, uint32_t height, unsigned seed, pixel_image& image);

// Makes a width x height RGB unit normal map of a tileable brick wall:
// (n + 1) / 2 x 255 rounded to the nearest code (flat is 128), green up.
// The same for the same size and seed; false, "Out of memory" printed,
// when it cannot be allocated.
bool make_unit_normal_map(uint32_t width, uint32_t height, unsigned seed, pixel_image& image);
