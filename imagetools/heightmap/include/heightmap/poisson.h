// The least-squares height field of a slope image: the heights whose
// backward differences come closest to the slopes, solved directly with
// fast transforms.
#pragma once

#include "heightmap/height_status.h"
#include "heightmap/solved_heights.h"
#include "heightmap/slopes.h"

// How the image's edges are treated: periodic (the source tiles, and its
// slopes at x = 0 and y = 0 are the steps across the wrap-around edge) or
// free (those slopes are ignored and nothing joins opposite edges).
enum class edge_kind { tile, free };

// Solves for the heights of source with the given edges on threads threads
// (FFTW, planned with FFTW_ESTIMATE; the same input and thread count give
// the same heights). The heights have mean 0.
height_status SolvePoisson(const slope_source& source, edge_kind edges, unsigned threads,
                           solved_heights& heights);
