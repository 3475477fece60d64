// The transforms that solve the discrete Poisson equation L h = b in place:
// along every row, then along every column with the division by L's
// eigenvalues and the way back, then back along every row.
#pragma once

#include "heightmap/height_status.h"
#include "heightmap/solved_heights.h"
#include "heightmap/work_pool.h"

// How the image's edges are treated: periodic (the source tiles, and its
// slopes at x = 0 and y = 0 are the steps across the wrap-around edge) or
// free (those slopes are ignored and nothing joins opposite edges).
enum class edge_kind { tile, free };

// Turns b in field into the heights h with mean 0, its rows and columns
// shared out among pool's threads, and gives their extremes. field's
// stride must hold width / 2 + 1 complex values for periodic edges. Every
// row and every column goes through one plan of its own length, so the
// heights do not depend on the thread count. Fails with "Out of memory" when
// there is no room for the buffers and plans.
height_status TransformPoisson(solved_heights& field, edge_kind edges, work_pool& pool, double& minimum,
                               double& maximum);
