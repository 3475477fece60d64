// The tiling test of the edges=auto choice.
#include "heightmap/edges.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

double step2(double ax, double ay, double bx, double by)
{
    return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

// Which quarter of a line of length pixels pixel i falls in.
size_t quarter_of(uint32_t i, uint32_t length)
{
    return size_t(uint64_t(i) * edge_quarters / length);
}

// How many pixels of a line of length pixels fall in quarter k.
double quarter_length(unsigned k, uint32_t length)
{
    const auto start = [length](unsigned q) {
        return (uint64_t(q) * length + edge_quarters - 1) / edge_quarters;
    };
    return double(start(k + 1) - start(k));
}

// The sum of v over the quarters of line i that parts selects (bit k for
// quarter k).
double line_sum(const std::vector<double>& v, size_t i, unsigned parts)
{
    double sum = 0;
    for (unsigned k = 0; k < edge_quarters; k++)
        if (parts & (1u << k))
            sum += v[i * edge_quarters + k];
    return sum;
}

// The wrap-around line's step (line 0) over the inner lines' 99th
// percentile, both over the quarters parts selects, floored at floor2. A
// wrap-around without a pair says nothing continues.
double line_ratio(const std::vector<double>& steps, const std::vector<double>& pairs, unsigned parts,
                  double floor2)
{
    const size_t lines = pairs.size() / edge_quarters;
    if (lines == 0 || line_sum(pairs, 0, parts) == 0)
        return HUGE_VAL;
    std::vector<double> inner;
    for (size_t i = 1; i < lines; i++)
        if (const double n = line_sum(pairs, i, parts); n > 0)
            inner.push_back(line_sum(steps, i, parts) / n);
    double typical = 0;
    if (!inner.empty()) {
        const size_t at = size_t(0.99 * double(inner.size() - 1));
        std::nth_element(inner.begin(), inner.begin() + ptrdiff_t(at), inner.end());
        typical = inner[at];
    }
    return line_sum(steps, 0, parts) / line_sum(pairs, 0, parts) / std::max(typical, floor2);
}

// The largest ratio of a quarter of the wrap-around, whose lines are
// length long; a quarter where fewer than half the pairs hold normals on
// both sides does not continue.
double worst_quarter(const std::vector<double>& steps, const std::vector<double>& pairs, uint32_t length,
                     double floor2)
{
    double worst = 0;
    for (unsigned k = 0; k < edge_quarters; k++) {
        const double n = quarter_length(k, length);
        if (n == 0)
            continue;
        if (2 * pairs[k] < n)
            return HUGE_VAL;
        worst = std::max(worst, line_ratio(steps, pairs, 1u << k, floor2));
    }
    return worst;
}

// Whether a slope is more than flat and its rounding.
bool sloped(const slope_source& s, double gx, double gy)
{
    const double q = 1.5 * slope_quantum(s);
    return gx * gx + gy * gy > q * q;
}

} // namespace

bool StartTiling(tiling_sums& sums, uint32_t width, uint32_t height)
{
    try {
        sums = tiling_sums{};
        for (std::vector<double>* v : {&sums.column_steps, &sums.column_pairs})
            v->assign(size_t(width) * edge_quarters, 0.0);
        for (std::vector<double>* v : {&sums.row_steps, &sums.row_pairs})
            v->assign(size_t(height) * edge_quarters, 0.0);
        for (std::vector<double>* v : {&sums.first_gx, &sums.first_gy, &sums.column_sums})
            v->assign(width, 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void AddTilingRow(tiling_sums& sums, const slope_source& s, uint32_t y, const double* gx, const double* gy,
                  const double* gx_above, const double* gy_above)
{
    const uint32_t w = s.width;
    if (y == 0) {
        std::copy(gx, gx + w, sums.first_gx.begin());
        std::copy(gy, gy + w, sums.first_gy.begin());
    }
    double row_sum = 0;
    const size_t column_part = quarter_of(y, s.height);
    for (uint32_t x = 0; x < w; x++) {
        row_sum += gx[x];
        sums.column_sums[x] += gy[x];
        const bool here = is_normal(s, x, y);
        const uint32_t left = x == 0 ? w - 1 : x - 1;
        if (here && is_normal(s, left, y)) {
            const size_t at = size_t(x) * edge_quarters + column_part;
            sums.column_steps[at] += step2(gx[x], gy[x], gx[left], gy[left]);
            sums.column_pairs[at]++;
            if (x == 0 && (sloped(s, gx[0], gy[0]) || sloped(s, gx[left], gy[left])))
                sums.column_sloped++;
        }
        if (y > 0 && here && is_normal(s, x, y - 1)) {
            const size_t at = size_t(y) * edge_quarters + quarter_of(x, w);
            sums.row_steps[at] += step2(gx[x], gy[x], gx_above[x], gy_above[x]);
            sums.row_pairs[at]++;
        }
        if (y > 0 && x > 0 && here && is_normal(s, x, y - 1) && is_normal(s, left, y)) {
            const double curl = gx[x] - gx_above[x] - gy[x] + gy[x - 1];
            sums.curl_squares += curl * curl;
            sums.curls++;
        }
        if (y + 1 == s.height && here && is_normal(s, x, 0)) {
            sums.row_steps[quarter_of(x, w)] += step2(sums.first_gx[x], sums.first_gy[x], gx[x], gy[x]);
            sums.row_pairs[quarter_of(x, w)]++;
            if (sloped(s, gx[x], gy[x]) || sloped(s, sums.first_gx[x], sums.first_gy[x]))
                sums.row_sloped++;
        }
    }
    sums.row_squares += row_sum * row_sum;
}

tiling_figures TilingFigures(const tiling_sums& sums, const slope_source& s)
{
    const double quantum = slope_quantum(s);
    tiling_figures f;
    f.noise2 = (sums.curls > 0 ? sums.curl_squares / sums.curls / 4 : 0) + quantum * quantum / 12;
    const double floor2 = quantum * quantum / 6;
    const unsigned whole = (1u << edge_quarters) - 1;
    f.column_ratio = line_ratio(sums.column_steps, sums.column_pairs, whole, floor2);
    f.row_ratio = line_ratio(sums.row_steps, sums.row_pairs, whole, floor2);
    f.column_quarter = worst_quarter(sums.column_steps, sums.column_pairs, s.height, floor2);
    f.row_quarter = worst_quarter(sums.row_steps, sums.row_pairs, s.width, floor2);
    f.flat_edges = sums.column_sloped * 2 < line_sum(sums.column_pairs, 0, whole)
                   || sums.row_sloped * 2 < line_sum(sums.row_pairs, 0, whole);
    double column_squares = 0;
    for (double sum : sums.column_sums)
        column_squares += sum * sum;
    // Each row sum adds width slopes, each column sum height slopes.
    const double w = s.width, h = s.height;
    f.closure = (sums.row_squares / w + column_squares / h) / (h + w) / f.noise2;
    return f;
}

tiling_figures MeasureTiling(const slope_source& s)
{
    tiling_sums sums;
    if (!StartTiling(sums, s.width, s.height))
        return {};
    std::vector<double> gx(s.width), gy(s.width), gx_above(s.width), gy_above(s.width);
    for (uint32_t y = 0; y < s.height; y++) {
        slope_row(s, y, gx.data(), gy.data());
        AddTilingRow(sums, s, y, gx.data(), gy.data(), y > 0 ? gx_above.data() : nullptr,
                     y > 0 ? gy_above.data() : nullptr);
        gx.swap(gx_above);
        gy.swap(gy_above);
    }
    return TilingFigures(sums, s);
}

bool SlopesTile(const slope_source& source)
{
    return figures_tile(MeasureTiling(source));
}
