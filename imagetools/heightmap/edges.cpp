// The tiling test of the edges=auto choice.
#include "heightmap/edges.h"

void AddTilingRow(tiling_sums& sums, const double* gx, const double* gy, const double* gx_above)
{
    const size_t width = sums.column_sums.size();
    double row_sum = 0;
    for (size_t x = 0; x < width; x++) {
        row_sum += gx[x];
        sums.column_sums[x] += gy[x];
        if (x > 0 && gx_above) {
            const double curl = gx[x] - gx_above[x] - gy[x] + gy[x - 1];
            sums.curl_squares += curl * curl;
        }
    }
    sums.row_squares += row_sum * row_sum;
}

tiling_figures TilingFigures(const tiling_sums& sums, uint32_t width, uint32_t height, double quantum)
{
    double column_squares = 0;
    for (double sum : sums.column_sums)
        column_squares += sum * sum;
    const double inner = double(width - 1) * (height - 1);
    tiling_figures f;
    f.noise2 = (inner > 0 ? sums.curl_squares / inner / 4 : 0) + quantum * quantum / 12;
    // Each row sum adds width slopes, each column sum height slopes.
    f.closure = (sums.row_squares / width + column_squares / height) / (height + width) / f.noise2;
    return f;
}

tiling_figures MeasureTiling(const slope_source& s)
{
    tiling_sums sums;
    sums.column_sums.assign(s.width, 0.0);
    std::vector<double> gx(s.width), gy(s.width), gx_above(s.width);
    for (uint32_t y = 0; y < s.height; y++) {
        slope_row(s, y, gx.data(), gy.data());
        AddTilingRow(sums, gx.data(), gy.data(), y > 0 ? gx_above.data() : nullptr);
        gx.swap(gx_above);
    }
    return TilingFigures(sums, s.width, s.height, slope_quantum(s));
}

bool SlopesTile(const slope_source& source)
{
    return MeasureTiling(source).closure <= tileable_closure;
}
