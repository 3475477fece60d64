// How a unit normal map is to be read, measured from its own pixels: the
// rounding its encoder gave the codes, and which way its green points.
#pragma once

#include "heightmap/slopes.h"

// The hints of the encoder's rounding. unit_error holds, for the codes
// read as rounded and as truncated, the mean of (|n|^2 - 1)^2 over the
// pixels: the encoder's own reading comes closest to unit normals.
struct code_figures {
    unsigned common_red = 0;   // the red code most pixels hold
    double common_share = 0;   // the share of the pixels that hold it
    double unit_rounded = 0;   // unit_error of the rounded reading
    double unit_truncated = 0; // and of the truncated one
};

// A red code of 127 or 128 held by more than this share of the pixels is
// the flat code of a mostly flat map, and tells the encoder by itself.
inline constexpr double flat_share = 0.5;

code_figures MeasureCodes(const slope_source& source);

// The rounding the figures point to; truncated only on the better fit.
normal_codes CodesOf(const code_figures& figures);

// The code a flat normal's x and y are stored as.
inline unsigned flat_code(normal_codes codes)
{
    return codes == normal_codes::truncated ? 127 : 128;
}

// The curl of the slopes with green read up and down. A true surface has
// none, so the convention the map was written with leaves the smaller. The
// curl at a pixel is gx minus gx above, minus gy plus gy to the left; summed
// over a square of k x k pixels it is the circulation of the slopes around
// the square, whose noise grows as k and whose signal, for the wrong
// convention, as k^2. curl_gl[i] and curl_dx[i] are the mean square of
// these sums over the whole squares of side 2^i (pixels x >= 1, y >= 1, the
// squares side by side), for the sides that give at least
// convention_squares squares.
inline constexpr unsigned convention_scales = 7; // sides 1 to 64
inline constexpr double convention_squares = 1024;

struct convention_figures {
    unsigned scales = 0; // the sides measured: 2^0 .. 2^(scales - 1)
    double curl_gl[convention_scales] = {};
    double curl_dx[convention_scales] = {};
};

convention_figures MeasureConvention(const slope_source& source);

// The conventions' RMS curls must differ by this factor for one to be
// taken over gl.
inline constexpr double convention_margin = 1.1;

// The side whose RMS curls differ most decides, when they differ by the
// margin.
struct convention_choice {
    slope_encoding encoding = slope_encoding::normals_gl;
    double ratio = 1;           // the other's RMS curl over the one taken's, at that side
    bool within_margin = false; // gl taken because neither fits clearly better
};

convention_choice ConventionOf(const convention_figures& figures);
