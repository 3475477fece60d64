// The height map transformation: integrates the red (horizontal) and green
// (vertical) slopes of a normal map, stored offset by 127, into heights.
#pragma once

#include <cstdint>

#include "heightmap/height_options.h"
#include "pngio/pngio.h"

// Fills out (width x height RGBA pixels) from the 8-bit source rows, RGB or
// RGBA as alpha says: red is the height scaled to 0..255, green and blue
// are copied, alpha is the source red. Returns false, with "Out of memory"
// or "Image too large" printed, when the height field cannot be allocated.
bool ModifyImage(uint32_t width, uint32_t height, int bit_depth, int alpha, unsigned char** rows,
                 unsigned char* out);

// The tool's step between reading and writing: replaces the decoded normal
// map by its height map, RGBA (colour type 6) whatever the source, whose
// alpha holds the source red. The source blocks are freed and the output
// block has no row pointers. False, the image emptied and the reason
// printed, when the output cannot be allocated.
bool MakeHeightMap(decoded_image& image);
