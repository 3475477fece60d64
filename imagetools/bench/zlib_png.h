// The yardstick of the benchmark: a PNG written by libpng itself, unfiltered,
// as one zlib stream at level 9 on one thread.
#pragma once

#include <cstdio>

#include "pngio/image.h"

// Writes image to file; false when libpng failed (it printed why).
bool write_zlib_png(FILE* file, const pixel_image& image);
