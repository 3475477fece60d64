// Makes realistic normal maps of a bumpy surface, for the example image and
// the benchmark: red and green hold the horizontal and vertical slopes
// offset by 127, blue the upward part of the normal, alpha is opaque.
#pragma once

#include <cstdint>

// Returns a malloc'ed block of width x height RGBA pixels, the same for the
// same size and seed, or null when it cannot be allocated.
unsigned char* make_normal_map(uint32_t width, uint32_t height, unsigned seed);
