// What the tool decided from the source itself, with the figures it went
// by, for the program to tell with --verbose.
#pragma once

#include "heightmap/normal_reading.h"
#include "heightmap/poisson_transforms.h"
#include "heightmap/slopes.h"

struct height_decisions {
    bool codes_measured = false; // a unit normal map's codes
    normal_codes codes = normal_codes::rounded;
    bool convention_measured = false; // with --normals=auto
    convention_choice convention;
    bool edges_measured = false; // with --edges=auto, for poisson
    edge_kind edges = edge_kind::free;
    double closure = 0; // as tiling_figures gives it
};

// For a unit normal map: reads its codes by its encoder's rounding and, when
// convention_auto is set, by the convention of the smaller curl, both set in
// source and told in decisions. Slope bytes are left alone.
void DecideNormals(slope_source& source, bool convention_auto, height_decisions& decisions);
