// What --verbose tells on standard error: one line for each decision the
// tool took from the source, with the figure it went by.
#pragma once

#include "heightmap/height_decisions.h"

#include <string>

// "heightmap: codes: truncated, flat 127", "heightmap: normals: dx (3.20)",
// "heightmap: edges: tile (0.97)" or "heightmap: edges: free (columns do not
// continue: 23.10)", in that order, each ending in a newline;
// empty when nothing was decided.
std::string DecisionLines(const height_decisions& decisions);
