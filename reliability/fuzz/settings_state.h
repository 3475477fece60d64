// What the fuzz targets hand the settings readers, and the freeing of what
// those readers keep for the process's life, between fuzz inputs.
#pragma once

#include <string>

#include "settings/setupfile.h"

// A data directory that does not exist below dir, so every fallback lookup
// of the product fails instead of finding a real file.
std::string missing_data_dir(const std::string& dir);

// Frees the strings of config and sets it back to all zero.
void clear_config(mainconfig* config);
