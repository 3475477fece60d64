// The least-squares height field of a slope image: the heights whose
// backward differences come closest to the slopes, solved directly with
// fast transforms. The right-hand side is gathered as the source's rows
// arrive, so that it can keep pace with a decoder; the transforms run once
// the last row is in.
#pragma once

#include "heightmap/edges.h"
#include "heightmap/height_decisions.h"
#include "heightmap/height_options.h"
#include "heightmap/height_status.h"
#include "heightmap/masked_solve.h"
#include "heightmap/poisson_transforms.h"
#include "heightmap/solved_heights.h"
#include "heightmap/slopes.h"

#include <vector>

// A solve in progress. source describes the whole source, whose first
// rows_in rows are there; heights holds the right-hand side of the rows
// that are complete, then the heights, whose extremes come last.
struct poisson_job {
    slope_source source;
    unsigned threads = 1;
    uint32_t rows_in = 0;
    uint32_t rows_read = 0;          // of those, the rows whose slopes are taken
    normal_choices choices;          // for a unit normal map
    std::vector<unsigned char> mask; // its pixels that are no normal, as source.mask
    height_status status;            // of the decisions on its rows
    solved_heights heights;
    tiling_sums tiling;
    std::vector<double> gx, gy, gx_above, gy_above; // slopes of the last two rows in
    double slope_sums[2] = {0, 0};                  // of gx and gy over the pixels that are normals
    double normals = 0;                             // how many they are
    edge_kind edges = edge_kind::free;
    double minimum = 0, maximum = 0;
    height_decisions decisions;
    masked_figures masked; // of the weighted solve, where there was one
};

// Starts the solve of source (its pixels may still be on their way) on
// threads threads, a unit normal map read as choices leave it to the tool:
// allocates the field ("Image too large: W x H pixels" or "Out of memory"
// when it cannot).
height_status StartPoisson(const slope_source& source, unsigned threads, const normal_choices& choices,
                           poisson_job& job);

// A tiling source's mean slope is added back as a plane when it is more
// than this many times its standard error (the noise of one slope over the
// root of their number): a tileable texture's noise alone leaves no tilt.
inline constexpr double plane_significance = 4;

// Rows up to rows_in (exclusive) of job.source are now there. A unit
// normal map's rows are read once they are all there and its codes and
// convention are decided (DecideNormals on job.source).
void AddPoissonRows(poisson_job& job, uint32_t rows_in);

// Once every row is in: decides the edges as choice says (an automatic
// decision told in job.decisions), then solves. Tiling edges take the
// periodic heights that fit the slopes less their mean, and add that mean
// back as a plane (where plane_significance says it is one), so that a
// texture that tiles on a slope keeps it. Where
// pixels are no normal the weighted solve of masked_solve.h runs, else one
// pass of
// FFTW (plans made with FFTW_ESTIMATE; each row and column goes through the
// same one-dimensional plan whatever the thread count, so the heights are
// the same on any number of threads). The heights have mean 0. Fails with
// "Out of memory" when the transforms find no room.
height_status SolvePoisson(poisson_job& job, edge_choice choice);

// Output rows y .. y + count - 1 of the solved heights, stretched between
// their extremes into depth's layout.
void PoissonRows(const poisson_job& job, output_depth depth, uint32_t y, uint32_t count, unsigned char* out);
