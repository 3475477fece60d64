// The least-squares solve of a source whose rows arrive in batches: the
// right-hand side b of each inner row is filled as soon as the row below it
// is in, and the tiling sums gathered on the way; the edges are decided, the
// border of b filled and the transforms run once all rows are in.
#include "heightmap/poisson.h"
#include "heightmap/stretch.h"
#include "heightmap/work_pool.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace {

// b at (x, y) from the source itself, for either kind of edges.
double right_hand_side(const slope_source& s, edge_kind edges, uint32_t x, uint32_t y)
{
    if (edges == edge_kind::tile) {
        const uint32_t right = x + 1 == s.width ? 0 : x + 1;
        const uint32_t below = y + 1 == s.height ? 0 : y + 1;
        return slope_x(s, x, y) - slope_x(s, right, y) + slope_y(s, x, y) - slope_y(s, x, below);
    }
    double v = 0;
    if (x > 0)
        v += slope_x(s, x, y);
    if (x + 1 < s.width)
        v -= slope_x(s, x + 1, y);
    if (y > 0)
        v += slope_y(s, x, y);
    if (y + 1 < s.height)
        v -= slope_y(s, x, y + 1);
    return v;
}

// The first and last row and column, where the edges make a difference.
void fill_border(poisson_job& job)
{
    const slope_source& s = job.source;
    for (uint32_t y = 0; y < s.height; y++) {
        if (y == 0 || y + 1 == s.height) {
            for (uint32_t x = 0; x < s.width; x++)
                job.heights.at(x, y) = right_hand_side(s, job.edges, x, y);
        } else {
            job.heights.at(0, y) = right_hand_side(s, job.edges, 0, y);
            job.heights.at(s.width - 1, y) = right_hand_side(s, job.edges, s.width - 1, y);
        }
    }
}

// Row y (inside the border) from the slopes of its own row (above) and of
// the row below: the same sums as right_hand_side gives there.
void fill_inner_row(poisson_job& job, uint32_t y)
{
    const double* gx = job.gx_above.data();
    const double* gy = job.gy_above.data();
    const double* gy_below = job.gy.data();
    double* b = &job.heights.at(0, y);
    for (uint32_t x = 1; x + 1 < job.source.width; x++)
        b[x] = gx[x] - gx[x + 1] + gy[x] - gy_below[x];
}

// The sums behind the mean slope of the pixels that are normals.
void add_slope_sums(poisson_job& job, uint32_t y)
{
    for (uint32_t x = 0; x < job.source.width; x++) {
        if (!is_normal(job.source, x, y))
            continue;
        job.slope_sums[0] += job.gx[x];
        job.slope_sums[1] += job.gy[x];
        job.normals++;
    }
}

// The mean slope of a tiling source, where it stands out of the noise of
// the slopes; 0 where it may be the noise's own.
void mean_slope(const poisson_job& job, double& mx, double& my)
{
    if (job.normals == 0)
        return;
    const slope_source& s = job.source;
    const double noise2 = TilingFigures(job.tiling, s).noise2;
    const double error = std::sqrt(noise2 / job.normals);
    mx = job.slope_sums[0] / job.normals;
    my = job.slope_sums[1] / job.normals;
    if (std::fabs(mx) <= plane_significance * error && std::fabs(my) <= plane_significance * error)
        mx = my = 0;
}

// The right-hand side of slopes less the mean slope (mx, my) on the pixels
// that are normals: where all are, the mean cancels out of it.
void take_mean_slope(poisson_job& job, double mx, double my)
{
    const slope_source& s = job.source;
    if (!s.mask)
        return;
    for (uint32_t y = 0; y < s.height; y++) {
        const uint32_t below = y + 1 == s.height ? 0 : y + 1;
        for (uint32_t x = 0; x < s.width; x++) {
            const uint32_t right = x + 1 == s.width ? 0 : x + 1;
            const double v = is_normal(s, x, y) ? 1 : 0;
            job.heights.at(x, y) -=
                mx * (v - (is_normal(s, right, y) ? 1 : 0)) + my * (v - (is_normal(s, x, below) ? 1 : 0));
        }
    }
}

// Adds the plane of slopes (mx, my) to the solved heights, mean 0 kept,
// with the extremes of the pixels that are normals.
void add_plane(poisson_job& job, double mx, double my)
{
    const solved_heights& h = job.heights;
    const double cx = mx * (double(h.width) - 1) / 2, cy = my * (double(h.height) - 1) / 2;
    job.minimum = HUGE_VAL;
    job.maximum = -HUGE_VAL;
    for (uint32_t y = 0; y < h.height; y++) {
        for (uint32_t x = 0; x < h.width; x++) {
            double& v = job.heights.at(x, y);
            v += mx * double(x) - cx + my * double(y) - cy;
            if (!is_normal(job.source, x, y))
                continue; // as the weighted solve keeps them
            job.minimum = std::min(job.minimum, v);
            job.maximum = std::max(job.maximum, v);
        }
    }
    if (job.minimum > job.maximum)
        job.minimum = job.maximum = 0;
}

edge_kind edges_for(poisson_job& job, edge_choice choice)
{
    if (choice == edge_choice::automatic) {
        const slope_source& s = job.source;
        const tiling_figures f = TilingFigures(job.tiling, s);
        job.decisions.edges_measured = true;
        job.decisions.quarter_decides = lines_tile(f) && !quarters_continue(f);
        job.decisions.tiling_ratio = job.decisions.quarter_decides ? quarter_ratio(f) : tiling_ratio(f);
        job.decisions.columns_decide =
            job.decisions.quarter_decides ? f.column_quarter >= f.row_quarter : f.column_ratio >= f.row_ratio;
        job.decisions.flat_edges = f.flat_edges;
        job.decisions.closure = f.closure;
        job.decisions.edges = figures_tile(f) ? edge_kind::tile : edge_kind::free;
        return job.decisions.edges;
    }
    return choice == edge_choice::tile ? edge_kind::tile : edge_kind::free;
}

} // namespace

height_status StartPoisson(const slope_source& source, unsigned threads, const normal_choices& choices,
                           poisson_job& job)
{
    job = poisson_job{};
    job.source = source;
    job.threads = threads;
    job.choices = choices;
    // Room for the in-place real transform of periodic edges: width / 2 + 1
    // complex values a row, whichever edges it comes to.
    const size_t stride = 2 * (size_t(source.width) / 2 + 1);
    if (image_alloc a = make_solved_heights(source.width, source.height, stride, job.heights);
        a != image_alloc::ok)
        return allocation_failed(a, source.width, source.height);
    if (!StartTiling(job.tiling, source.width, source.height))
        return allocation_failed(image_alloc::out_of_memory, source.width, source.height);
    try {
        for (std::vector<double>* row : {&job.gx, &job.gy, &job.gx_above, &job.gy_above})
            row->resize(source.width);
    } catch (const std::bad_alloc&) {
        return allocation_failed(image_alloc::out_of_memory, source.width, source.height);
    }
    return {};
}

void AddPoissonRows(poisson_job& job, uint32_t rows_in)
{
    job.rows_in = rows_in;
    if (job.source.encoding != slope_encoding::bytes) {
        // How a normal map is read is measured on all of it.
        if (rows_in < job.source.height || job.rows_read > 0)
            return;
        job.status = DecideNormals(job.source, job.choices, job.decisions, job.mask);
        if (!job.status.ok)
            return;
    }
    for (uint32_t y = job.rows_read; y < rows_in; y++) {
        std::swap(job.gx, job.gx_above);
        std::swap(job.gy, job.gy_above);
        slope_row(job.source, y, job.gx.data(), job.gy.data());
        add_slope_sums(job, y);
        AddTilingRow(job.tiling, job.source, y, job.gx.data(), job.gy.data(),
                     y > 0 ? job.gx_above.data() : nullptr, y > 0 ? job.gy_above.data() : nullptr);
        if (y >= 2)
            fill_inner_row(job, y - 1);
    }
    job.rows_read = rows_in;
}

height_status SolvePoisson(poisson_job& job, edge_choice choice)
{
    if (!job.status.ok)
        return job.status;
    job.edges = edges_for(job, choice);
    fill_border(job);
    double mx = 0, my = 0;
    if (job.edges == edge_kind::tile)
        mean_slope(job, mx, my);
    take_mean_slope(job, mx, my);
    // The transforms' threads serve every pass of the solve, and end with it.
    work_pool pool(job.threads);
    height_status status =
        job.source.mask
            ? SolveMasked(job.heights, job.source, job.edges, pool, job.minimum, job.maximum, job.masked)
            : TransformPoisson(job.heights, job.edges, pool, job.minimum, job.maximum);
    if (status.ok && (mx != 0 || my != 0))
        add_plane(job, mx, my);
    return status;
}

void PoissonRows(const poisson_job& job, output_depth depth, uint32_t y, uint32_t count, unsigned char* out)
{
    const solved_heights& h = job.heights;
    const height_view<double> view{
        h.values.get() + size_t(y) * h.stride, h.width, count, h.stride, job.minimum, job.maximum};
    if (depth != output_depth::rgba8) {
        StretchToGrey(view, level_rounding::nearest, depth == output_depth::grey16 ? 16 : 8, out);
        return;
    }
    slope_source rows = job.source;
    rows.pixels = source_pixel(rows, 0, y);
    rows.height = count;
    StretchToRgba(view, level_rounding::nearest, rows, out);
}
