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

// The wrap-around line's step (index 0) over the inner lines' 99th
// percentile, floored at floor2. A wrap-around without a pair says
// nothing continues.
double line_ratio(const std::vector<double>& steps, const std::vector<double>& pairs, double floor2)
{
    if (pairs.empty() || pairs[0] == 0)
        return HUGE_VAL;
    std::vector<double> inner;
    for (size_t i = 1; i < steps.size(); i++)
        if (pairs[i] > 0)
            inner.push_back(steps[i] / pairs[i]);
    double typical = 0;
    if (!inner.empty()) {
        const size_t at = size_t(0.99 * double(inner.size() - 1));
        std::nth_element(inner.begin(), inner.begin() + ptrdiff_t(at), inner.end());
        typical = inner[at];
    }
    return steps[0] / pairs[0] / std::max(typical, floor2);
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
        for (std::vector<double>* v :
             {&sums.column_steps, &sums.column_pairs, &sums.first_gx, &sums.first_gy})
            v->assign(width, 0.0);
        sums.row_steps.assign(height, 0.0);
        sums.column_sums.assign(width, 0.0);
        sums.row_pairs.assign(height, 0.0);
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
    for (uint32_t x = 0; x < w; x++) {
        row_sum += gx[x];
        sums.column_sums[x] += gy[x];
        const bool here = is_normal(s, x, y);
        const uint32_t left = x == 0 ? w - 1 : x - 1;
        if (here && is_normal(s, left, y)) {
            sums.column_steps[x] += step2(gx[x], gy[x], gx[left], gy[left]);
            sums.column_pairs[x]++;
            if (x == 0 && (sloped(s, gx[0], gy[0]) || sloped(s, gx[left], gy[left])))
                sums.column_sloped++;
        }
        if (y > 0 && here && is_normal(s, x, y - 1)) {
            sums.row_steps[y] += step2(gx[x], gy[x], gx_above[x], gy_above[x]);
            sums.row_pairs[y]++;
        }
        if (y > 0 && x > 0 && here && is_normal(s, x, y - 1) && is_normal(s, left, y)) {
            const double curl = gx[x] - gx_above[x] - gy[x] + gy[x - 1];
            sums.curl_squares += curl * curl;
            sums.curls++;
        }
        if (y + 1 == s.height && here && is_normal(s, x, 0)) {
            sums.row_steps[0] += step2(sums.first_gx[x], sums.first_gy[x], gx[x], gy[x]);
            sums.row_pairs[0]++;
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
    f.column_ratio = line_ratio(sums.column_steps, sums.column_pairs, floor2);
    f.row_ratio = line_ratio(sums.row_steps, sums.row_pairs, floor2);
    f.flat_edges = sums.column_sloped * 2 < sums.column_pairs[0] || sums.row_sloped * 2 < sums.row_pairs[0];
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
