// Makes realistic normal maps of a bumpy surface, for the example image and
// the benchmark: red and green hold the horizontal and vertical slopes
// offset by 127, blue the upward part of the normal, alpha is opaque.
#pragma once

#include <cstdint>

#include "pngio/image.h"

// Makes a width x height RGBA image, the same for the same size and seed;
// false, "Out of memory" printed, when it cannot be allocated.
bool make_normal_map(uint32_t width, uint32_t height, unsigned seed, pixel_image& image);
