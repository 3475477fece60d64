// How heightmap tells a failure of its own work on a source: memory that
// ran out is named with the source, "heightmap: FILE: out of memory", as
// a failed read is; anything else is its message alone.
#pragma once

#include "heightmap/height_status.h"

void ReportHeightFailure(const char* program, const char* input, const height_status& status);
