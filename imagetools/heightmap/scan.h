// The tool's original integration: each height from its left and upper
// neighbours, scanning rows from the top left corner, in single precision.
#pragma once

#include "heightmap/height_field.h"
#include "heightmap/slopes.h"

#include <memory>

struct scan_field {
    std::unique_ptr<float[], heap_deleter> values; // width x height, no padding
    float minimum = 0, maximum = 0;                // both include the 0 at (0, 0)
};

// Integrates the slopes of source. Slope bytes take the very float steps
// the tool always has: (neighbour + byte) - 127 for each prediction. False,
// with the reason printed, when the field cannot be allocated.
bool ScanHeights(const slope_source& source, scan_field& field);
