// Least-squares heights from slopes. Setting the gradient of
//   sum (h(x) - h(x-1) - gx)^2 + sum (h(y) - h(y-1) - gy)^2
// to zero gives the discrete Poisson equation L h = b, where L is the
// 5-point Laplacian (2 h(x) - h(x-1) - h(x+1) along each axis) and
// b(x) = gx(x) - gx(x+1) plus the same along y. With periodic edges L is
// diagonal in the Fourier basis (eigenvalues 2 - 2 cos(2 pi k / n)); with
// free edges, where the sums run over inner differences only, it is
// diagonal in the DCT-II basis (eigenvalues 2 - 2 cos(pi k / n)). The
// constant term is left at 0.
//
// The two-dimensional transform is done an axis at a time with plans of
// one row or one column, each part of the work on its own buffers: rows,
// then columns gathered a few at a time (forward, divided, and back while
// they are at hand), then rows again.
#include "heightmap/poisson_transforms.h"
#include "heightmap/split_work.h"
#include "i18n/i18n.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fftw3.h>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

// Columns gathered at a time: a cache line of doubles from every row.
constexpr size_t column_block = 8;

// FFTW's planner serves one thread at a time; its plans may run on many.
std::mutex planner;

struct plan_guard {
    fftw_plan plan = nullptr;
    ~plan_guard()
    {
        std::lock_guard<std::mutex> hold(planner);
        if (plan)
            fftw_destroy_plan(plan);
    }
};

using double_block = std::unique_ptr<double[], heap_deleter>;

// count doubles on a 64-byte boundary, so that every buffer a plan runs on
// is aligned as the one it was made for; null when there is no room.
double* aligned_doubles(size_t count)
{
    void* block = nullptr;
    size_t bytes;
    if (__builtin_mul_overflow(std::max<size_t>(count, 1), sizeof(double), &bytes)
        || posix_memalign(&block, 64, bytes) != 0)
        return nullptr;
    return static_cast<double*>(block);
}

// What the passes work on: the columns of the column pass are the width
// (free) or width / 2 + 1 complex values (periodic) of every row.
struct layout {
    edge_kind edges;
    uint32_t width, height;
    size_t stride;
    size_t columns;
    size_t per_value;      // doubles a column value takes: 1, or 2 when complex
    size_t column_doubles; // from one gathered column to the next
    size_t row_doubles;
};

layout layout_of(const solved_heights& field, edge_kind edges)
{
    layout l{edges, field.width, field.height, field.stride, field.width, 1, 0, field.width};
    if (edges == edge_kind::tile) {
        l.columns = field.width / 2 + 1;
        l.per_value = 2;
        l.row_doubles = 2 * l.columns;
    }
    l.column_doubles = (l.per_value * field.height + 7) / 8 * 8;
    return l;
}

// One part's buffers: a row, and column_block gathered columns.
struct scratch {
    double_block row, columns;
};

struct plans {
    plan_guard row_forward, row_inverse, column_forward, column_inverse;
};

// The divisors: the eigenvalues of L along each axis, and the transforms'
// scale.
struct eigen {
    std::vector<double> lx, ly;
    double scale;
};

// 2 - 2 cos(angle k) for k below count.
std::vector<double> eigenvalues(size_t count, double angle)
{
    std::vector<double> values(count);
    for (size_t k = 0; k < count; k++)
        values[k] = 2 - 2 * std::cos(angle * double(k));
    return values;
}

eigen eigen_of(const layout& l)
{
    if (l.edges == edge_kind::tile)
        return {eigenvalues(l.columns, 2 * M_PI / l.width), eigenvalues(l.height, 2 * M_PI / l.height),
                1.0 / (double(l.width) * l.height)};
    return {eigenvalues(l.width, M_PI / l.width), eigenvalues(l.height, M_PI / l.height),
            1.0 / (4.0 * l.width * l.height)};
}

// FFTW's threads are set up once per process, before any plan is made.
// Each plan here runs on one thread at a time, so it is planned for one.
void use_one_thread()
{
    static std::once_flag once;
    std::call_once(once, [] { fftw_init_threads(); });
    fftw_plan_with_nthreads(1);
}

bool make_plans(const layout& l, scratch& s, plans& p)
{
    std::lock_guard<std::mutex> hold(planner);
    use_one_thread();
    double* row = s.row.get();
    double* column = s.columns.get();
    auto* row_spectrum = reinterpret_cast<fftw_complex*>(row);
    auto* column_spectrum = reinterpret_cast<fftw_complex*>(column);
    const int w = int(l.width), h = int(l.height);
    if (l.edges == edge_kind::tile) {
        p.row_forward.plan = fftw_plan_dft_r2c_1d(w, row, row_spectrum, FFTW_ESTIMATE);
        p.row_inverse.plan = fftw_plan_dft_c2r_1d(w, row_spectrum, row, FFTW_ESTIMATE);
        p.column_forward.plan =
            fftw_plan_dft_1d(h, column_spectrum, column_spectrum, FFTW_FORWARD, FFTW_ESTIMATE);
        p.column_inverse.plan =
            fftw_plan_dft_1d(h, column_spectrum, column_spectrum, FFTW_BACKWARD, FFTW_ESTIMATE);
    } else {
        p.row_forward.plan = fftw_plan_r2r_1d(w, row, row, FFTW_REDFT10, FFTW_ESTIMATE);
        p.row_inverse.plan = fftw_plan_r2r_1d(w, row, row, FFTW_REDFT01, FFTW_ESTIMATE);
        p.column_forward.plan = fftw_plan_r2r_1d(h, column, column, FFTW_REDFT10, FFTW_ESTIMATE);
        p.column_inverse.plan = fftw_plan_r2r_1d(h, column, column, FFTW_REDFT01, FFTW_ESTIMATE);
    }
    return p.row_forward.plan && p.row_inverse.plan && p.column_forward.plan && p.column_inverse.plan;
}

// Runs a plan of the column pass (forward or back) on one gathered column.
void run_column(const layout& l, const plan_guard& p, double* column)
{
    if (l.edges == edge_kind::tile)
        fftw_execute_dft(p.plan, reinterpret_cast<fftw_complex*>(column),
                         reinterpret_cast<fftw_complex*>(column));
    else
        fftw_execute_r2r(p.plan, column, column);
}

void row_forward(const layout& l, const plans& p, double* buffer, double* row)
{
    std::copy(row, row + l.width, buffer);
    if (l.edges == edge_kind::tile)
        fftw_execute_dft_r2c(p.row_forward.plan, buffer, reinterpret_cast<fftw_complex*>(buffer));
    else
        fftw_execute_r2r(p.row_forward.plan, buffer, buffer);
    std::copy(buffer, buffer + l.row_doubles, row);
}

void row_inverse(const layout& l, const plans& p, double* buffer, double* row)
{
    std::copy(row, row + l.row_doubles, buffer);
    if (l.edges == edge_kind::tile)
        fftw_execute_dft_c2r(p.row_inverse.plan, reinterpret_cast<fftw_complex*>(buffer), buffer);
    else
        fftw_execute_r2r(p.row_inverse.plan, buffer, buffer);
    std::copy(buffer, buffer + l.width, row);
}

// Columns first .. first + count - 1 of the row transforms: gathered,
// transformed, divided by L's eigenvalues, transformed back and put back.
void solve_columns(const layout& l, const plans& p, const eigen& e, double* field, double* gathered,
                   size_t first, size_t count)
{
    const size_t k = l.per_value;
    for (uint32_t y = 0; y < l.height; y++) {
        const double* from = field + y * l.stride + first * k;
        for (size_t j = 0; j < count; j++)
            std::copy(from + j * k, from + (j + 1) * k, gathered + j * l.column_doubles + y * k);
    }
    for (size_t j = 0; j < count; j++) {
        double* column = gathered + j * l.column_doubles;
        run_column(l, p.column_forward, column);
        const double lx = e.lx[first + j];
        for (uint32_t ky = 0; ky < l.height; ky++) {
            const double eigenvalue = lx + e.ly[ky];
            const double f = eigenvalue > 0 ? e.scale / eigenvalue : 0;
            for (size_t c = 0; c < k; c++)
                column[ky * k + c] *= f;
        }
        run_column(l, p.column_inverse, column);
    }
    for (uint32_t y = 0; y < l.height; y++) {
        double* to = field + y * l.stride + first * k;
        for (size_t j = 0; j < count; j++) {
            const double* from = gathered + j * l.column_doubles + y * k;
            std::copy(from, from + k, to + j * k);
        }
    }
}

// Buffers for parts parts, and room for FFTW's own allocations, which end
// the process when they fail: taken here and given back just before
// planning, so that a lack of memory is told instead.
bool allocate(const layout& l, unsigned parts, std::vector<scratch>& buffers)
{
    try {
        buffers.resize(parts);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (scratch& s : buffers) {
        s.row.reset(aligned_doubles(l.row_doubles));
        s.columns.reset(aligned_doubles(column_block * l.column_doubles));
        if (!s.row || !s.columns)
            return false;
    }
    std::unique_ptr<char[], heap_deleter> room(
        static_cast<char*>(malloc((size_t(parts) + 1) * (size_t(8) << 20))));
    return room != nullptr;
}

// The three passes, with the extremes of the heights.
void solve(const layout& l, const plans& p, const eigen& e, work_pool& pool, std::vector<scratch>& buffers,
           double* field, double& minimum, double& maximum)
{
    SplitWork(pool, l.height, [&](unsigned part, size_t begin, size_t end) {
        for (size_t y = begin; y < end; y++)
            row_forward(l, p, buffers[part].row.get(), field + y * l.stride);
    });
    const size_t blocks = (l.columns + column_block - 1) / column_block;
    SplitWork(pool, blocks, [&](unsigned part, size_t begin, size_t end) {
        for (size_t b = begin; b < end; b++) {
            const size_t first = b * column_block;
            solve_columns(l, p, e, field, buffers[part].columns.get(), first,
                          std::min(column_block, l.columns - first));
        }
    });
    // Parts left without rows keep extremes that change nothing.
    std::vector<double> lows(buffers.size(), HUGE_VAL), highs(buffers.size(), -HUGE_VAL);
    SplitWork(pool, l.height, [&](unsigned part, size_t begin, size_t end) {
        double low = HUGE_VAL, high = -HUGE_VAL;
        for (size_t y = begin; y < end; y++) {
            double* row = field + y * l.stride;
            row_inverse(l, p, buffers[part].row.get(), row);
            const auto [lowest, highest] = std::minmax_element(row, row + l.width);
            low = std::min(low, *lowest);
            high = std::max(high, *highest);
        }
        lows[part] = low;
        highs[part] = high;
    });
    minimum = *std::min_element(lows.begin(), lows.end());
    maximum = *std::max_element(highs.begin(), highs.end());
}

} // namespace

height_status TransformPoisson(solved_heights& field, edge_kind edges, work_pool& pool, double& minimum,
                               double& maximum)
{
    const layout l = layout_of(field, edges);
    const unsigned parts = WorkParts(pool.threads, std::max<size_t>(l.height, l.columns));
    std::vector<scratch> buffers;
    eigen e;
    try {
        e = eigen_of(l);
    } catch (const std::bad_alloc&) {
        return allocation_failed(image_alloc::out_of_memory, l.width, l.height);
    }
    if (!allocate(l, parts, buffers))
        return allocation_failed(image_alloc::out_of_memory, l.width, l.height);
    plans p;
    if (!make_plans(l, buffers.front(), p))
        return {false, fill(_("FFTW cannot plan a %s x %s transform"),
                            {std::to_string(l.width), std::to_string(l.height)})};
    solve(l, p, e, pool, buffers, field.values.get(), minimum, maximum);
    return {};
}
