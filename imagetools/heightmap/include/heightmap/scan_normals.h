// The tool's row scan over the slopes of a normal map: each height the mean
// of the predictions from its left and upper neighbours, in single
// precision, as the scan of slope bytes in heightmap.h.
#pragma once

#include "heightmap/solved_heights.h"
#include "heightmap/slopes.h"

#include <memory>

struct scan_field {
    std::unique_ptr<float[], heap_deleter> values; // width x height, no padding
    float minimum = 0, maximum = 0;                // both include the 0 at (0, 0)
};

image_alloc ScanNormals(const slope_source& source, scan_field& field);
