// Whether a slope image tiles: its slopes across the wrap-around edges
// agree with the rest of the image.
#pragma once

#include "heightmap/slopes.h"

#include <vector>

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

// The sums behind the figures, gathered a row at a time as the rows of a
// source arrive. column_sums holds one sum per column.
struct tiling_sums {
    std::vector<double> column_sums;
    double row_squares = 0, curl_squares = 0;
};

// Adds a row of width slopes (gx, gy as slope_row gives them) and gx of the
// row above it, null for the first row.
void AddTilingRow(tiling_sums& sums, const double* gx, const double* gy, const double* gx_above);

// The figures of a width x height source of the given quantum whose rows
// have all been added.
tiling_figures TilingFigures(const tiling_sums& sums, uint32_t width, uint32_t height, double quantum);

// closure at most tileable_closure.
bool SlopesTile(const slope_source& source);
