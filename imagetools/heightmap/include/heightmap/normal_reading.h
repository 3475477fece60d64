// How a unit normal map is to be read, measured from its own pixels: the
// rounding its encoder gave the codes, and which way its green points.
#pragma once

#include "heightmap/slopes.h"

// The hints of the encoder's rounding, over the pixels that are normals.
// A flat pixel (red and green 127 or 128, blue 255) shows the encoder's
// flat code in its red and green: flat_truncated counts the codes of 127
// among them, flat_rounded those of 128. unit_error holds, for the codes
// read as rounded and as truncated, the mean of (|n|^2 - 1)^2: the
// encoder's own reading comes closest to unit normals.
struct code_figures {
    size_t normals = 0;        // the pixels measured
    size_t flat_pixels = 0;    // of those, the flat ones
    size_t flat_truncated = 0; // red and green codes of 127 in them
    size_t flat_rounded = 0;   // and of 128
    double unit_rounded = 0;   // unit_error of the rounded reading
    double unit_truncated = 0; // and of the truncated one
};

// The flat pixels tell the encoder by themselves when one code outnumbers
// the other by flat_majority to 1 and they make up at least flat_least_share
// of the normals (and flat_least_pixels): a map whose flat panels are 40 %
// of it is read by them, however the rest of it rounds.
inline constexpr double flat_majority = 3;
inline constexpr double flat_least_share = 0.005;
inline constexpr size_t flat_least_pixels = 16;

code_figures MeasureCodes(const slope_source& source);

// The rounding the figures point to: by the flat pixels when they agree,
// else truncated only on the better fit to unit length.
normal_codes CodesOf(const code_figures& figures);

// Whether CodesOf went by the flat pixels.
bool FlatCodesDecide(const code_figures& figures);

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
