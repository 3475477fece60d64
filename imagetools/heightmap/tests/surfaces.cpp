// The synthetic surfaces of the height map tests.
#include "surfaces.h"
#include "pngtest/png_chunks.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

// Each term makes whole numbers of turns over the image (2 across, 3 down, 1 and 2 on the
// diagonal), so the formula at x = -1 agrees with x = w - 1 up to rounding. The amplitudes grow
// with w and h to keep slopes independent of size: along x at most 1.35 * 4 pi + 0.6 * 2 pi, about
// 20.7 levels a pixel, well inside what a slope byte holds.
surface tileable_waves(uint32_t width, uint32_t height)
{
    const double w = width, h = height;
    surface s{width, height, true, nullptr};
    s.at = [w, h](double x, double y) {
        const double tau = 2 * M_PI;
        return 1.35 * w * std::sin(tau * (2 * x / w + 0.1)) + 0.9 * h * std::cos(tau * 3 * y / h)
               + 0.6 * w * std::sin(tau * (x / w + 2 * y / h));
    };
    return s;
}

surface bumps_and_tilt(uint32_t width, uint32_t height)
{
    const double w = width, h = height;
    surface s{width, height, false, nullptr};
    // Hills of periods that do not divide the image, on a plane of whole
    // slopes: every slope keeps changing, so rounding it to a byte dithers
    // rather than flattening whole regions.
    s.at = [w, h](double x, double y) {
        const double tau = 2 * M_PI;
        return 2 * x - y + 1.5 * w * std::sin(tau * 1.3 * x / w + 0.7) * std::cos(tau * 0.8 * y / h)
               + 1.0 * w * std::sin(tau * (1.7 * y / h + 0.6 * x / w) + 0.2);
    };
    return s;
}

surface riveted_panel(uint32_t width, uint32_t height)
{
    surface s{width, height, true, nullptr};
    // floor rather than a remainder keeps the cell right for negative coordinates: x = -1 gives -1
    // + 64 - 32 = 31, the same as x = 63, so the slopes at the left and top edges match the
    // tiling.
    s.at = [](double x, double y) {
        // Place within the 64 x 64 cell, wrapping around.
        const double cx = x - 64 * std::floor(x / 64) - 32, cy = y - 64 * std::floor(y / 64) - 32;
        const double d = std::hypot(cx, cy);
        // A raised cosine: 3 at the centre, 1.5 at d = 3 and 0 at d = 6, where its slope is 0 too,
        // so the dome meets the panel without a crease.
        const double rivet = d < 6 ? 1.5 * (1 + std::cos(M_PI * d / 6)) : 0;
        // The groove is centred on row 10 of each cell and ends 5 rows either side, clear of the
        // rivet, which starts 6 rows above row 32. The two therefore never add up.
        const double across = y - 64 * std::floor(y / 64) - 10;
        const double groove = std::abs(across) < 5 ? -(1 + std::cos(M_PI * across / 5)) : 0;
        return rivet + groove;
    };
    return s;
}

surface scaled(surface s, double factor)
{
    // The capture copies the old function before s.at is replaced; capturing s by reference would
    // make the new function call itself.
    s.at = [at = s.at, factor](double x, double y) { return at(x, y) * factor; };
    return s;
}

namespace {

unsigned char to_byte(double v)
{
    // Clamping comes before the narrowing, so steep slopes saturate: 300 becomes 255, where a bare
    // cast would wrap it to 44.
    return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L));
}

double true_height(const surface& s, uint32_t x, uint32_t y)
{
    return s.at(x, y);
}

} // namespace

std::vector<unsigned char> encode_slopes(const surface& s, double sigma, unsigned seed)
{
    std::mt19937 random(seed);
    // A normal distribution needs a positive deviation, so 1 stands in when there is no noise;
    // nothing is drawn from it then.
    std::normal_distribution<double> noise(0, sigma > 0 ? sigma : 1);
    std::vector<unsigned char> bytes;
    for (uint32_t y = 0; y < s.height; y++) {
        for (uint32_t x = 0; x < s.width; x++) {
            const double h = true_height(s, x, y);
            double left = s.at(double(x) - 1, y), up = s.at(x, double(y) - 1);
            // Taking the step from the opposite edge makes the slopes of each row and column sum
            // to zero before noise and rounding, as a tileable image needs.
            if (s.tileable && x == 0)
                left = true_height(s, s.width - 1, y);
            if (s.tileable && y == 0)
                up = true_height(s, x, s.height - 1);
            double gx = h - left, gy = h - up;
            if (sigma > 0) {
                gx += noise(random);
                gy += noise(random);
            }
            bytes.insert(bytes.end(), {to_byte(gx + 127), to_byte(gy + 127), 255});
        }
    }
    return bytes;
}

std::vector<unsigned char> encode_normals(const surface& s, const normal_writer& writer)
{
    std::mt19937 random(writer.seed);
    std::normal_distribution<double> noise(0, writer.sigma > 0 ? writer.sigma : 1);
    auto code = [&](double component, bool noisy) {
        // A zero component lands on 127.5, hence 128 when rounded and 127 when truncated.
        double c = (component + 1) / 2 * 255;
        if (noisy && writer.sigma > 0)
            c += noise(random);
        if (writer.truncate)
            return static_cast<unsigned char>(std::clamp(std::floor(c), 0.0, 255.0));
        return to_byte(c);
    };
    std::vector<unsigned char> bytes;
    for (uint32_t y = 0; y < s.height; y++) {
        for (uint32_t x = 0; x < s.width; x++) {
            // The slopes the tool reads a normal as: backward differences.
            const double gx = s.at(x, y) - s.at(x - 1.0, y);
            // Subtracting 1.0 makes the coordinate a double first; an unsigned 0 - 1 would wrap to
            // a huge value.
            const double gy = s.at(x, y) - s.at(x, y - 1.0);
            // n is along (-gx, +gy, 1) with green up, rows going down.
            const double length = std::sqrt(gx * gx + gy * gy + 1);
            // For gx = 1 and gy = 0 the length is 1.414 and n is (-0.707, 0, 0.707): red 37, and
            // blue 217.66, written as 218 or truncated to 217.
            const double n[3] = {-gx / length, (writer.green_down ? -gy : gy) / length, 1 / length};
            // A braced list is evaluated left to right, so red draws its noise before green and a
            // seed always gives the same bytes.
            bytes.insert(bytes.end(), {code(n[0], true), code(n[1], true), code(n[2], false)});
        }
    }
    return bytes;
}

std::vector<double> output_heights(const std::string& png_bytes, uint32_t width, uint32_t height)
{
    png_file file = parse_png(png_bytes);
    if (file.width != width || file.height != height || file.interlace != 0)
        throw std::runtime_error("not the image asked for");
    const bool grey16 = file.color_type == 0 && file.bit_depth == 16;
    const bool grey8 = file.color_type == 0 && file.bit_depth == 8;
    if (!grey16 && !grey8 && !(file.color_type == 6 && file.bit_depth == 8))
        throw std::runtime_error("neither 8-bit RGBA nor grey");
    const size_t pixel_bytes = grey16 ? 2 : grey8 ? 1 : 4;
    const size_t row_bytes = size_t(width) * pixel_bytes;
    if (file.scanlines.size() != (row_bytes + 1) * height)
        throw std::runtime_error("scanlines of the wrong size");
    std::vector<double> heights;
    for (size_t y = 0; y < height; y++) {
        const unsigned char* row = file.scanlines.data() + y * (row_bytes + 1);
        // Only filter type 0 stores the samples themselves; the others store differences, which
        // would be misread as heights.
        if (row[0] != 0)
            throw std::runtime_error("a filtered row");
        // The 1 skips the filter byte. Grey 16-bit samples have their high byte first: bytes 1 and
        // 2 make 258.
        for (size_t x = 0; x < width; x++)
            heights.push_back(grey16 ? row[1 + 2 * x] * 256.0 + row[2 + 2 * x] : row[1 + pixel_bytes * x]);
    }
    return heights;
}

namespace {

// Maps the lowest value to 0 and the highest to 255, and a flat input to 127.5 throughout instead
// of dividing by zero. The extremes are copied out before the loop because low and high point into
// the vector being overwritten.
std::vector<double> stretched(std::vector<double> v)
{
    const auto [low, high] = std::minmax_element(v.begin(), v.end());
    const double lowest = *low, span = *high - *low;
    for (double& h : v)
        h = span > 0 ? (h - lowest) / span * 255 : 127.5;
    return v;
}

} // namespace

// Both sides are stretched first, so an offset or a positive scale costs nothing: heights of 2h +
// 5 compare as equal to h.
height_errors compare_heights(const surface& s, const std::vector<double>& heights)
{
    std::vector<double> truth;
    for (uint32_t y = 0; y < s.height; y++)
        for (uint32_t x = 0; x < s.width; x++)
            truth.push_back(true_height(s, x, y));
    const std::vector<double> t = stretched(truth), o = stretched(heights);
    height_errors e;
    for (size_t i = 0; i < t.size(); i++)
        e.rms += (o[i] - t[i]) * (o[i] - t[i]);
    e.rms = std::sqrt(e.rms / double(t.size()));

    auto at = [&s](const std::vector<double>& v, uint32_t x, uint32_t y) {
        return v[size_t(y) * s.width + x];
    };
    double seam = 0;
    const uint32_t w = s.width, h = s.height;
    for (uint32_t y = 0; y < h; y++) {
        // The true surface's own step is subtracted, so one that does not tile is not charged for
        // its real jump at the edge.
        const double step = (at(o, 0, y) - at(o, w - 1, y)) - (at(t, 0, y) - at(t, w - 1, y));
        seam += step * step;
    }
    for (uint32_t x = 0; x < w; x++) {
        const double step = (at(o, x, 0) - at(o, x, h - 1)) - (at(t, x, 0) - at(t, x, h - 1));
        seam += step * step;
    }
    // One step per row and one per column were summed, h + w in all.
    e.seam = std::sqrt(seam / double(w + h));
    return e;
}

// The extremes come from the chosen pixels alone, so a region that is merely shifted or scaled
// against the rest of the image shows no error here. region is row-major, like heights.
double region_rms(const surface& s, const std::vector<double>& heights, const std::vector<bool>& region)
{
    std::vector<double> truth, out;
    for (uint32_t y = 0; y < s.height; y++) {
        for (uint32_t x = 0; x < s.width; x++) {
            if (!region[size_t(y) * s.width + x])
                continue;
            truth.push_back(true_height(s, x, y));
            out.push_back(heights[size_t(y) * s.width + x]);
        }
    }
    const std::vector<double> t = stretched(truth), o = stretched(out);
    double sum = 0;
    for (size_t i = 0; i < t.size(); i++)
        sum += (o[i] - t[i]) * (o[i] - t[i]);
    return t.empty() ? 0 : std::sqrt(sum / double(t.size()));
}

std::string decided(const std::string& err, const std::string& what)
{
    const std::string start = "heightmap: " + what + ": ";
    const size_t at = err.find(start);
    const size_t end = err.find('\n', at);
    // The first matching line counts, and it must end in a newline. From "heightmap: a: yes (3)"
    // and a newline, asking for "a" gives "yes (3)".
    return at == std::string::npos || end == std::string::npos
               ? "?"
               : err.substr(at + start.size(), end - at - start.size());
}

std::string expected_line(const std::string& err, const std::string& what, const std::string& word)
{
    const std::string decision = decided(err, what);
    // Keeping the measured figure from err lets a test compare a whole line while fixing only the
    // word. Without a figure the line ends after the word.
    const size_t open = decision.find(" (");
    return "heightmap: " + what + ": " + word + (open == std::string::npos ? "" : decision.substr(open))
           + "\n";
}
