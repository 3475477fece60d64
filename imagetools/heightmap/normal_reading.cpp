// Measuring a unit normal map's codes and convention.
#include "heightmap/normal_reading.h"

#include <cmath>
#include <vector>

namespace {

double unit_error(const slope_source& s, const unsigned char* p, normal_codes codes)
{
    const unsigned top = sample_top(s);
    const double x = normal_tilt(sample(s, p, 0), top, codes), y = normal_tilt(sample(s, p, 1), top, codes),
                 z = normal_component(sample(s, p, 2), top, codes);
    const double e = x * x + y * y + z * z - 1;
    return e * e;
}

} // namespace

code_figures MeasureCodes(const slope_source& s)
{
    code_figures f;
    double rounded = 0, truncated = 0;
    // The two flat codes: 127 and 128, or 32767 and 32768.
    const unsigned top = sample_top(s), low = top / 2, high = top / 2 + 1;
    for (uint32_t y = 0; y < s.height; y++) {
        const unsigned char* p = source_pixel(s, 0, y);
        for (uint32_t x = 0; x < s.width; x++, p += s.bytes_per_pixel) {
            if (!is_normal(s, x, y))
                continue;
            f.normals++;
            rounded += unit_error(s, p, normal_codes::rounded);
            truncated += unit_error(s, p, normal_codes::truncated);
            const unsigned r = sample(s, p, 0), g = sample(s, p, 1);
            if (sample(s, p, 2) == top && (r == low || r == high) && (g == low || g == high)) {
                f.flat_pixels++;
                f.flat_truncated += size_t(r == low) + size_t(g == low);
                f.flat_rounded += size_t(r == high) + size_t(g == high);
            }
        }
    }
    f.unit_rounded = f.normals > 0 ? rounded / double(f.normals) : 0;
    f.unit_truncated = f.normals > 0 ? truncated / double(f.normals) : 0;
    return f;
}

bool FlatCodesDecide(const code_figures& f)
{
    if (f.flat_pixels < flat_least_pixels || double(f.flat_pixels) < flat_least_share * double(f.normals))
        return false;
    const double t = double(f.flat_truncated), r = double(f.flat_rounded);
    return t >= flat_majority * r || r >= flat_majority * t;
}

normal_codes CodesOf(const code_figures& f)
{
    if (FlatCodesDecide(f))
        return f.flat_truncated > f.flat_rounded ? normal_codes::truncated : normal_codes::rounded;
    return f.unit_truncated < f.unit_rounded ? normal_codes::truncated : normal_codes::rounded;
}

namespace {

// The sums of one side of square: the curl's two parts, a (from gx) and b
// (from gy read as gl), summed over each square of the current row of
// squares, and the squares of the whole ones.
struct square_sums {
    uint32_t side = 1;
    std::vector<double> a, b;
    double same = 0, crossed = 0; // sums of (a - b)^2 and (a + b)^2
    double count = 0;

    // Adds a row's a and b, of pixels 1 .. width - 1 at da[1] and db[1] on.
    void add(const double* da, const double* db)
    {
        for (size_t i = 0; i < a.size(); i++) {
            double sa = 0, sb = 0;
            for (size_t x = 1 + i * side; x < 1 + (i + 1) * side; x++) {
                sa += da[x];
                sb += db[x];
            }
            a[i] += sa;
            b[i] += sb;
        }
    }

    void end_row(uint32_t y)
    {
        if (y % side != 0)
            return;
        for (size_t i = 0; i < a.size(); i++) {
            same += (a[i] - b[i]) * (a[i] - b[i]);
            crossed += (a[i] + b[i]) * (a[i] + b[i]);
            a[i] = b[i] = 0;
        }
        count += double(a.size());
    }
};

} // namespace

convention_figures MeasureConvention(const slope_source& source)
{
    slope_source s = source;
    s.encoding = slope_encoding::normals_gl;
    convention_figures f;
    std::vector<square_sums> sums;
    for (uint32_t side = 1; f.scales < convention_scales; side *= 2) {
        const double squares = double((s.width - 1) / side) * ((s.height - 1) / side);
        if (s.width < 2 || s.height < 2 || squares < convention_squares)
            break;
        square_sums q;
        q.side = side;
        q.a.assign((s.width - 1) / side, 0.0);
        q.b.assign((s.width - 1) / side, 0.0);
        sums.push_back(std::move(q));
        f.scales++;
    }
    if (sums.empty())
        return f;
    std::vector<double> gx(s.width), gy(s.width), gx_above(s.width), a(s.width), b(s.width);
    for (uint32_t y = 0; y < s.height; y++) {
        slope_row(s, y, gx.data(), gy.data());
        if (y > 0) {
            for (uint32_t x = 1; x < s.width; x++) {
                // A curl that takes a slope of a pixel that is no normal
                // says nothing of the convention.
                const bool all = is_normal(s, x, y) && is_normal(s, x, y - 1) && is_normal(s, x - 1, y);
                a[x] = all ? gx[x] - gx_above[x] : 0;
                b[x] = all ? gy[x] - gy[x - 1] : 0;
            }
            for (square_sums& q : sums) {
                q.add(a.data(), b.data());
                q.end_row(y);
            }
        }
        gx.swap(gx_above);
    }
    for (unsigned i = 0; i < f.scales; i++) {
        f.curl_gl[i] = sums[i].same / sums[i].count;
        f.curl_dx[i] = sums[i].crossed / sums[i].count;
    }
    return f;
}

namespace {

// The RMS curl of the other convention over that of dx or gl, whichever
// has the smaller.
double ratio_at(const convention_figures& f, unsigned i, bool& dx)
{
    dx = f.curl_dx[i] < f.curl_gl[i];
    const double taken = dx ? f.curl_dx[i] : f.curl_gl[i], other = dx ? f.curl_gl[i] : f.curl_dx[i];
    return taken > 0 ? std::sqrt(other / taken) : other > 0 ? HUGE_VAL : 1;
}

} // namespace

convention_choice ConventionOf(const convention_figures& f)
{
    convention_choice c;
    bool dx = false;
    for (unsigned i = 0; i < f.scales; i++) {
        bool dx_here;
        const double ratio = ratio_at(f, i, dx_here);
        if (ratio > c.ratio) {
            c.ratio = ratio;
            dx = dx_here;
        }
    }
    c.within_margin = c.ratio < convention_margin;
    if (dx && !c.within_margin)
        c.encoding = slope_encoding::normals_dx;
    if (c.within_margin && dx)
        c.ratio = 1 / c.ratio;
    return c;
}
