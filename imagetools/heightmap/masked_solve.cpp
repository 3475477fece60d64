// Conjugate gradients for the weighted least-squares heights, with the
// unweighted solve by fast transforms as the preconditioner: where every
// weight is 1 it is the exact inverse, so the steps are spent only on the
// pixels that are no normal.
#include "heightmap/masked_solve.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using doubles = std::unique_ptr<double[], heap_deleter>;

struct work_fields {
    doubles x, r, p, q;
};

double* field_of(size_t count)
{
    return static_cast<double*>(allocate_large(count * sizeof(double)));
}

double weight(const slope_source& s, uint32_t x, uint32_t y)
{
    return is_normal(s, x, y) ? 1.0 : masked_weight;
}

// q = D^T W D p over the equations that edges keep.
void apply(const slope_source& s, edge_kind edges, const double* p, double* q)
{
    const uint32_t w = s.width, h = s.height;
    const bool tile = edges == edge_kind::tile;
    for (uint32_t y = 0; y < h; y++) {
        const uint32_t up = y == 0 ? h - 1 : y - 1, down = y + 1 == h ? 0 : y + 1;
        for (uint32_t x = 0; x < w; x++) {
            const uint32_t left = x == 0 ? w - 1 : x - 1, right = x + 1 == w ? 0 : x + 1;
            const double here = p[size_t(y) * w + x];
            double sum = 0;
            if (tile || x > 0)
                sum += weight(s, x, y) * (here - p[size_t(y) * w + left]);
            if (tile || x + 1 < w)
                sum -= weight(s, right, y) * (p[size_t(y) * w + right] - here);
            if (tile || y > 0)
                sum += weight(s, x, y) * (here - p[size_t(up) * w + x]);
            if (tile || y + 1 < h)
                sum -= weight(s, x, down) * (p[size_t(down) * w + x] - here);
            q[size_t(y) * w + x] = sum;
        }
    }
}

double dot(const double* a, const double* b, size_t n)
{
    double sum = 0;
    for (size_t i = 0; i < n; i++)
        sum += a[i] * b[i];
    return sum;
}

// z = M^-1 r through the field's rows, z left in the field.
height_status precondition(solved_heights& field, const double* r, edge_kind edges, work_pool& pool)
{
    for (uint32_t y = 0; y < field.height; y++)
        memcpy(&field.at(0, y), r + size_t(y) * field.width, field.width * sizeof(double));
    double low, high;
    return TransformPoisson(field, edges, pool, low, high);
}

} // namespace

height_status SolveMasked(solved_heights& field, const slope_source& source, edge_kind edges, work_pool& pool,
                          double& minimum, double& maximum, masked_figures& figures)
{
    const size_t n = size_t(field.width) * field.height;
    work_fields f{doubles(field_of(n)), doubles(field_of(n)), doubles(field_of(n)), doubles(field_of(n))};
    if (!f.x || !f.r || !f.p || !f.q)
        return allocation_failed(image_alloc::out_of_memory, field.width, field.height);
    for (uint32_t y = 0; y < field.height; y++)
        memcpy(f.r.get() + size_t(y) * field.width, &field.at(0, y), field.width * sizeof(double));
    std::fill(f.x.get(), f.x.get() + n, 0.0);
    std::fill(f.p.get(), f.p.get() + n, 0.0);
    const double start = std::sqrt(dot(f.r.get(), f.r.get(), n));
    figures = masked_figures{};
    double rz = 0;
    for (unsigned step = 0; step < masked_most_steps; step++) {
        const double norm = std::sqrt(dot(f.r.get(), f.r.get(), n));
        figures.residual = start > 0 ? norm / start : 0;
        if (norm <= masked_tolerance * start)
            break;
        height_status status = precondition(field, f.r.get(), edges, pool);
        if (!status.ok)
            return status;
        // z lies in field's rows; p = z + beta p.
        double rz_next = 0;
        for (uint32_t y = 0; y < field.height; y++)
            rz_next += dot(&field.at(0, y), f.r.get() + size_t(y) * field.width, field.width);
        const double beta = step == 0 ? 0 : rz_next / rz;
        rz = rz_next;
        for (uint32_t y = 0; y < field.height; y++) {
            double* p = f.p.get() + size_t(y) * field.width;
            const double* z = &field.at(0, y);
            for (uint32_t x = 0; x < field.width; x++)
                p[x] = z[x] + beta * p[x];
        }
        apply(source, edges, f.p.get(), f.q.get());
        const double pq = dot(f.p.get(), f.q.get(), n);
        if (!(pq > 0))
            break;
        const double alpha = rz / pq;
        for (size_t i = 0; i < n; i++) {
            f.x[i] += alpha * f.p[i];
            f.r[i] -= alpha * f.q[i];
        }
        figures.steps = step + 1;
    }
    double mean = 0;
    for (size_t i = 0; i < n; i++)
        mean += f.x[i];
    mean /= double(n);
    // The extremes of the pixels that hold normals: a filled gap, as around
    // the steep rim of an object on a transparent ground, may reach past
    // them, and would take the range from the relief.
    minimum = HUGE_VAL;
    maximum = -HUGE_VAL;
    for (uint32_t y = 0; y < field.height; y++) {
        double* row = &field.at(0, y);
        for (uint32_t x = 0; x < field.width; x++) {
            row[x] = f.x[size_t(y) * field.width + x] - mean;
            if (!is_normal(source, x, y))
                continue;
            minimum = std::min(minimum, row[x]);
            maximum = std::max(maximum, row[x]);
        }
    }
    if (minimum > maximum)
        minimum = maximum = 0;
    return {};
}
