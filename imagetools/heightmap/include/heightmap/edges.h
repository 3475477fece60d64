// Whether a slope image tiles: whether its slopes continue across the
// wrap-around edges as they do from one pixel to the next inside. A texture
// that tiles on a slope (its heights rising from one edge to the other)
// still continues there, though its slopes do not add up to zero.
#pragma once

#include "heightmap/slopes.h"

#include <vector>

// Per direction, the step of the slopes across a line of pixels is the
// mean over the line of |(gx, gy) here - (gx, gy) of the neighbour|^2, over
// the pairs whose pixels both hold a normal: for columns, from column x - 1
// to x (x = 0: from the last column, the wrap-around); for rows, from row
// y - 1 to y. The wrap-around's step is set against the 99th percentile of
// the inner lines' steps, so that a tile whose edge runs along a feature
// repeated inside (a brick's edge) still continues, with a floor of the
// rounding of the encoding (quantum^2 / 6, two rounded slopes): its ratio
// is about 1 or below for a tile, far above 1 for a map that does not tile.
// Between continuing_ratio and doubtful_ratio the slopes may continue or
// not (seamless textures on 71 real maps came up to 4.8, atlases down to
// 2.7): there the map tiles when its slopes also close, adding up along
// every row and column to about zero (closure: the mean square of those
// sums over the number of slopes in each, in units of the noise of one
// slope, at most tileable_closure), as a seamless texture on no slope does.
//
// An atlas's edges may continue along part of their length (an island that
// happens to reach the wrap-around on both sides), a seamless texture's
// continue along all of it. So each quarter of the wrap-around is also set
// against the 99th percentile of the same quarter of the inner lines: a
// quarter above broken_quarter_ratio, or one where fewer than half the
// pairs hold normals on both sides (empty space at the border), does not
// continue, and the map does not tile. Seamless textures on the 71 maps
// came up to 5.8 in a quarter, atlases that continued as a whole went up
// to 30.
struct tiling_figures {
    double noise2 = 0; // estimated noise variance of one slope, from the curl
    double column_ratio = 0, row_ratio = 0;
    double column_quarter = 0, row_quarter = 0; // the largest ratio of a quarter
    double closure = 0;
    bool flat_edges = false; // see figures_tile
};

inline constexpr double continuing_ratio = 2;
inline constexpr double doubtful_ratio = 5;
inline constexpr double tileable_closure = 4;
inline constexpr double broken_quarter_ratio = 10;
inline constexpr unsigned edge_quarters = 4;

// The direction that decides: the one with the larger ratio.
inline double tiling_ratio(const tiling_figures& f)
{
    return f.column_ratio > f.row_ratio ? f.column_ratio : f.row_ratio;
}

// The larger of the quarters' ratios, and whether every quarter continues.
inline double quarter_ratio(const tiling_figures& f)
{
    return f.column_quarter > f.row_quarter ? f.column_quarter : f.row_quarter;
}

inline bool quarters_continue(const tiling_figures& f)
{
    return quarter_ratio(f) <= broken_quarter_ratio;
}

// Both directions continue, or may and the slopes close. Where most of
// the pairs across the wrap-around in either direction are flat (no slope
// beyond 1.5 steps of the rounding), as the empty margins of an atlas are,
// continuing says nothing, and the slopes must close.
inline bool lines_tile(const tiling_figures& f)
{
    if (f.flat_edges)
        return f.closure <= tileable_closure;
    const double ratio = tiling_ratio(f);
    return ratio <= continuing_ratio || (ratio <= doubtful_ratio && f.closure <= tileable_closure);
}

// The lines tile and every quarter continues.
inline bool figures_tile(const tiling_figures& f)
{
    return lines_tile(f) && quarters_continue(f);
}

tiling_figures MeasureTiling(const slope_source& source);

// The sums behind the figures, gathered a row at a time as the rows of a
// source arrive.
struct tiling_sums {
    // By line and quarter of it: column x's quarter k at x * edge_quarters
    // + k, row y's at y * edge_quarters + k.
    std::vector<double> column_steps, column_pairs;
    std::vector<double> row_steps, row_pairs;
    std::vector<double> first_gx, first_gy;   // row 0, for the wrap-around
    std::vector<double> column_sums;          // of gy, by x
    double column_sloped = 0, row_sloped = 0; // wrap-around pairs not flat
    double row_squares = 0;                   // the squares of the rows' sums of gx
    double curl_squares = 0, curls = 0;
};

// Makes room for a width x height source; false when there is none.
bool StartTiling(tiling_sums& sums, uint32_t width, uint32_t height);

// Adds row y (its slopes gx, gy as slope_row gives them) of s, the rows
// above it added before; gx_above and gy_above are row y - 1's, null for
// the first row.
void AddTilingRow(tiling_sums& sums, const slope_source& s, uint32_t y, const double* gx, const double* gy,
                  const double* gx_above, const double* gy_above);

// The figures of s once all its rows have been added.
tiling_figures TilingFigures(const tiling_sums& sums, const slope_source& s);

// Both directions continue (figures_tile of MeasureTiling).
bool SlopesTile(const slope_source& source);
