// What the tool decided from the source itself, with the figures it went
// by, for the program to tell with --verbose.
#pragma once

#include "heightmap/height_status.h"
#include "heightmap/normal_reading.h"
#include "heightmap/poisson_transforms.h"
#include "heightmap/slopes.h"

#include <cstddef>
#include <vector>

// How a unit normal map's codes are read: measured, or as the user says.
enum class code_choice { automatic, rounded, truncated };

// What the user left to the tool about a unit normal map.
struct normal_choices {
    bool convention_auto = false; // gl or dx by the curl
    code_choice codes = code_choice::automatic;
};

struct height_decisions {
    bool mask_measured = false; // a unit normal map's pixels that are no normal
    size_t left_out = 0;
    bool codes_measured = false; // a unit normal map's codes
    normal_codes codes = normal_codes::rounded;
    bool convention_measured = false; // with --normals=auto
    convention_choice convention;
    bool edges_measured = false; // with --edges=auto, for poisson
    edge_kind edges = edge_kind::free;
    double tiling_ratio = 0;      // the larger of tiling_figures' ratios, or quarters'
    bool columns_decide = true;   // the columns' ratio is that one
    bool quarter_decides = false; // the lines tile, a quarter does not continue
    bool flat_edges = false;      // decided by the closure alone
    double closure = 0;
};

// For a unit normal map: marks the pixels that are no normal (MarkNormals,
// the flags kept in mask and set in source), then reads its codes by its
// encoder's rounding and, when the choices say so, by the convention of the
// smaller curl, all set in source and told in decisions. Slope bytes are
// left alone. Fails with "Out of memory" when the mask finds no room.
height_status DecideNormals(slope_source& source, const normal_choices& choices, height_decisions& decisions,
                            std::vector<unsigned char>& mask);
