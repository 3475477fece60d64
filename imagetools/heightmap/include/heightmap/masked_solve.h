// The least-squares heights of a unit normal map some of whose pixels are
// no normal: each pixel's two equations (its step from the left and from
// above) weigh 1 where the pixel is a normal and masked_weight where it is
// not, with a slope of 0 there, so that the heights of the pixels left out
// are filled smoothly from their neighbours and decide nothing.
#pragma once

#include "heightmap/height_status.h"
#include "heightmap/poisson_transforms.h"
#include "heightmap/slopes.h"
#include "heightmap/solved_heights.h"
#include "heightmap/work_pool.h"

// Small enough that the pixels left out barely bend the rest: on a map
// with a quarter left out, 1/64 left an RMS error of 0.84 levels in the
// rest, 1/1024 0.084 (0.080 for the whole map). The solve took 13 steps
// either way.
inline constexpr double masked_weight = 1.0 / 1024;

// The solve stops when the residual is this fraction of the right-hand
// side, or after masked_most_steps steps.
inline constexpr double masked_tolerance = 1e-7;
inline constexpr unsigned masked_most_steps = 1000;

struct masked_figures {
    unsigned steps = 0;
    double residual = 0; // the last residual over the right-hand side's
};

// Solves D^T W D h = b by conjugate gradients, each step preconditioned by
// the plain solve (TransformPoisson, W = 1): field holds b on entry and h
// (mean 0) on return, with the extremes of the pixels that are normals
// (heights filled in beyond them are clamped when stretched). source.mask gives W. Each step's
// sums run in a fixed order, so the heights do not depend on the thread
// count. Fails with "Out of memory" when the four work fields find no room.
height_status SolveMasked(solved_heights& field, const slope_source& source, edge_kind edges, work_pool& pool,
                          double& minimum, double& maximum, masked_figures& figures);
