// heightmap --method=poisson from INPUT to OUTPUT.
#pragma once

#include "heightmap/height_options.h"

// Decodes input on a thread of its own while the rows already decoded go
// into the solve, solves once the last is in, and writes output as its rows
// are stretched; with verbose, tells what it decided before it writes.
// Returns the exit status, the reason printed on failure.
int make_poisson_map(const char* program, const char* input, const char* output,
                     const height_options& options, bool verbose);
