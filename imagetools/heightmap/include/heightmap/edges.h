// Whether a slope image tiles: its slopes across the wrap-around edges
// agree with the rest of the image.
#pragma once

#include "heightmap/slopes.h"

// The figures of the test. The slopes of a tileable image sum to zero along
// every row (red, the step at x = 0 included) and every column (green), up
// to the noise of the slopes. The noise per slope is estimated from the
// curl of the slopes, which is zero for any true height field:
//   noise^2 = mean(curl^2) / 4 + quantum^2 / 12
// (a quarter because the curl adds four slopes; quantum^2 / 12 is the
// rounding of the encoding). closure is the mean square of the row and
// column sums divided by the number of slopes in each, per noise^2: about
// 1 for a tileable image, the square of a height step across the edge for
// one that is not.
struct tiling_figures {
    double noise2 = 0;  // estimated noise variance of one slope
    double closure = 0; // mean square closure per slope, in units of noise2
};

// The largest closure taken as tileable.
inline constexpr double tileable_closure = 4;

tiling_figures MeasureTiling(const slope_source& source);

// closure at most tileable_closure.
bool SlopesTile(const slope_source& source);
