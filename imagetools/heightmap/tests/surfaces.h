// Synthetic surfaces whose heights are known, encoded as the slope images
// heightmap reads, and the measures of how close a height map comes to them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Heights on a width x height grid, row-major, with a formula that also
// gives the heights just outside it (for the slopes at x = 0 and y = 0).
struct surface {
    uint32_t width = 0, height = 0;
    bool tileable = false;
    std::function<double(double x, double y)> at;
};

// Waves whose periods divide the image: a tileable surface.
surface tileable_waves(uint32_t width, uint32_t height);

// Hills on a tilted plane: not tileable.
surface bumps_and_tilt(uint32_t width, uint32_t height);

// A flat tileable panel (height 0 on most pixels) with a rivet, a dome 3
// high, every 64 pixels and a groove 2 deep along it: slopes up to about 1.
surface riveted_panel(uint32_t width, uint32_t height);

// s with its heights times factor.
surface scaled(surface s, double factor);

// The slope image of s as RGB bytes: red = h(x) - h(x-1) + 127, green =
// h(y) - h(y-1) + 127, blue 255, each slope with Gaussian noise of sigma
// levels (the same for a seed) and rounded to a byte. At x = 0 and y = 0
// the step is the one across the wrap-around edge for a tileable surface,
// the formula's own step from outside the image otherwise.
std::vector<unsigned char> encode_slopes(const surface& s, double sigma, unsigned seed);

// How an encoder writes a unit normal map: (n + 1) / 2 x 255 rounded to
// the nearest code (flat is 128) or truncated (flat is 127), with green up
// (gl) or down (dx), and Gaussian noise of sigma codes (the same for a
// seed) on red and green before the rounding.
struct normal_writer {
    bool green_down = false;
    bool truncate = false;
    double sigma = 0;
    unsigned seed = 1;
};

// The unit normal map of s as RGB bytes as writer writes it; n is along
// (-gx, +-gy, 1) for the backward differences gx and gy of the formula.
std::vector<unsigned char> encode_normals(const surface& s, const normal_writer& writer);

// An output's heights as numbers: the red bytes of an 8-bit RGBA file or
// the samples of an 8-bit or 16-bit grey one, read from the file's bytes.
std::vector<double> output_heights(const std::string& png_bytes, uint32_t width, uint32_t height);

struct height_errors {
    double rms = 0;  // RMS difference, both stretched to 0..255 by their own extremes
    double seam = 0; // RMS error of the step across the wrap-around edges, in the same units
};

// Compares heights (width x height) with the true ones of s.
height_errors compare_heights(const surface& s, const std::vector<double>& heights);

// The RMS difference over the pixels where region is set, both stretched to
// 0..255 by their own extremes there.
double region_rms(const surface& s, const std::vector<double>& heights, const std::vector<bool>& region);

// What the --verbose line "heightmap: WHAT: DECISION" of err says, or "?".
std::string decided(const std::string& err, const std::string& what);

// The line "heightmap: WHAT: WORD (FIGURE)" with the figure of err's line.
std::string expected_line(const std::string& err, const std::string& what, const std::string& word);
