// Least-squares heights from slopes. Setting the gradient of
//   sum (h(x) - h(x-1) - gx)^2 + sum (h(y) - h(y-1) - gy)^2
// to zero gives the discrete Poisson equation L h = b, where L is the
// 5-point Laplacian (2 h(x) - h(x-1) - h(x+1) along each axis) and
// b(x) = gx(x) - gx(x+1) plus the same along y. With periodic edges L is
// diagonal in the Fourier basis (eigenvalues 2 - 2 cos(2 pi k / n)); with
// free edges, where the sums run over inner differences only, it is
// diagonal in the DCT-II basis (eigenvalues 2 - 2 cos(pi k / n)). The
// constant term is left at 0.
#include "heightmap/poisson.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <fftw3.h>
#include <mutex>
#include <vector>

namespace {

// FFTW's threads are set up once per process, before any plan is made.
void use_threads(unsigned threads)
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = fftw_init_threads() != 0; });
    fftw_plan_with_nthreads(ready && threads > 1 ? int(threads) : 1);
}

struct plan_guard {
    fftw_plan plan = nullptr;
    ~plan_guard()
    {
        if (plan)
            fftw_destroy_plan(plan);
    }
};

// b for periodic edges: every slope counts, the wrap-around ones included.
void fill_periodic(const slope_source& s, solved_heights& b)
{
    for (uint32_t y = 0; y < s.height; y++) {
        const uint32_t below = y + 1 == s.height ? 0 : y + 1;
        for (uint32_t x = 0; x < s.width; x++) {
            const uint32_t right = x + 1 == s.width ? 0 : x + 1;
            b.at(x, y) = slope_x(s, x, y) - slope_x(s, right, y) + slope_y(s, x, y) - slope_y(s, x, below);
        }
    }
}

// b for free edges: only the differences inside the image count.
void fill_free(const slope_source& s, solved_heights& b)
{
    for (uint32_t y = 0; y < s.height; y++) {
        for (uint32_t x = 0; x < s.width; x++) {
            double v = 0;
            if (x > 0)
                v += slope_x(s, x, y);
            if (x + 1 < s.width)
                v -= slope_x(s, x + 1, y);
            if (y > 0)
                v += slope_y(s, x, y);
            if (y + 1 < s.height)
                v -= slope_y(s, x, y + 1);
            b.at(x, y) = v;
        }
    }
}

// 2 - 2 cos(angle k) for k below count.
std::vector<double> eigenvalues(size_t count, double angle)
{
    std::vector<double> values(count);
    for (size_t k = 0; k < count; k++)
        values[k] = 2 - 2 * std::cos(angle * double(k));
    return values;
}

bool planned(const plan_guard& forward, const plan_guard& inverse)
{
    return forward.plan && inverse.plan;
}

bool solve_periodic(solved_heights& field)
{
    const uint32_t w = field.width, h = field.height;
    const size_t columns = w / 2 + 1; // complex values per row
    auto* spectrum = reinterpret_cast<fftw_complex*>(field.values.get());
    plan_guard forward, inverse;
    forward.plan = fftw_plan_dft_r2c_2d(int(h), int(w), field.values.get(), spectrum, FFTW_ESTIMATE);
    inverse.plan = fftw_plan_dft_c2r_2d(int(h), int(w), spectrum, field.values.get(), FFTW_ESTIMATE);
    if (!planned(forward, inverse))
        return false;
    fftw_execute(forward.plan);
    const std::vector<double> lx = eigenvalues(columns, 2 * M_PI / w);
    const std::vector<double> ly = eigenvalues(h, 2 * M_PI / h);
    const double scale = 1.0 / (double(w) * h);
    for (uint32_t ky = 0; ky < h; ky++) {
        for (size_t kx = 0; kx < columns; kx++) {
            const double l = lx[kx] + ly[ky];
            const double f = l > 0 ? scale / l : 0;
            fftw_complex& c = spectrum[ky * columns + kx];
            c[0] *= f;
            c[1] *= f;
        }
    }
    fftw_execute(inverse.plan);
    return true;
}

bool solve_free(solved_heights& field)
{
    const uint32_t w = field.width, h = field.height;
    double* v = field.values.get();
    plan_guard forward, inverse;
    forward.plan = fftw_plan_r2r_2d(int(h), int(w), v, v, FFTW_REDFT10, FFTW_REDFT10, FFTW_ESTIMATE);
    inverse.plan = fftw_plan_r2r_2d(int(h), int(w), v, v, FFTW_REDFT01, FFTW_REDFT01, FFTW_ESTIMATE);
    if (!planned(forward, inverse))
        return false;
    fftw_execute(forward.plan);
    const std::vector<double> lx = eigenvalues(w, M_PI / w);
    const std::vector<double> ly = eigenvalues(h, M_PI / h);
    const double scale = 1.0 / (4.0 * w * h);
    for (uint32_t ky = 0; ky < h; ky++) {
        for (uint32_t kx = 0; kx < w; kx++) {
            const double l = lx[kx] + ly[ky];
            field.at(kx, ky) *= l > 0 ? scale / l : 0;
        }
    }
    fftw_execute(inverse.plan);
    return true;
}

} // namespace

height_status SolvePoisson(const slope_source& source, edge_kind edges, unsigned threads,
                           solved_heights& heights)
{
    // The in-place real transform needs room for width / 2 + 1 complex
    // values in every row.
    const size_t stride = edges == edge_kind::tile ? 2 * (size_t(source.width) / 2 + 1) : source.width;
    if (image_alloc a = make_solved_heights(source.width, source.height, stride, heights);
        a != image_alloc::ok)
        return allocation_failed(a, source.width, source.height);
    // FFTW ends the process when it cannot allocate its plans' buffers and
    // its threads' stacks. Room for them is taken first and given back just
    // before planning, so that a lack of memory is told here instead.
    const size_t room = (size_t(threads) + 1) * (size_t(8) << 20) + stride * source.height;
    std::unique_ptr<char[], heap_deleter> reserve(static_cast<char*>(malloc(room)));
    if (!reserve)
        return allocation_failed(image_alloc::out_of_memory, source.width, source.height);
    use_threads(threads);
    bool solved;
    if (edges == edge_kind::tile) {
        fill_periodic(source, heights);
        reserve.reset();
        solved = solve_periodic(heights);
    } else {
        fill_free(source, heights);
        reserve.reset();
        solved = solve_free(heights);
    }
    if (!solved)
        return {false, "FFTW cannot plan a " + std::to_string(source.width) + " x "
                           + std::to_string(source.height) + " transform"};
    return {};
}
