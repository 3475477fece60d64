// The tiling test of the edges=auto choice.
#include "heightmap/edges.h"

#include <vector>

tiling_figures MeasureTiling(const slope_source& s)
{
    std::vector<double> column_sums(s.width, 0.0);
    double row_squares = 0, curl_squares = 0;
    for (uint32_t y = 0; y < s.height; y++) {
        double row_sum = 0;
        for (uint32_t x = 0; x < s.width; x++) {
            const double gx = slope_x(s, x, y), gy = slope_y(s, x, y);
            row_sum += gx;
            column_sums[x] += gy;
            if (x > 0 && y > 0) {
                const double curl = gx - slope_x(s, x, y - 1) - gy + slope_y(s, x - 1, y);
                curl_squares += curl * curl;
            }
        }
        row_squares += row_sum * row_sum;
    }
    double column_squares = 0;
    for (double sum : column_sums)
        column_squares += sum * sum;

    const double inner = double(s.width - 1) * (s.height - 1);
    const double quantum = slope_quantum(s);
    tiling_figures f;
    f.noise2 = (inner > 0 ? curl_squares / inner / 4 : 0) + quantum * quantum / 12;
    // Each row sum adds width slopes, each column sum height slopes.
    f.closure = (row_squares / s.width + column_squares / s.height) / (s.height + s.width) / f.noise2;
    return f;
}

bool SlopesTile(const slope_source& source)
{
    return MeasureTiling(source).closure <= tileable_closure;
}
