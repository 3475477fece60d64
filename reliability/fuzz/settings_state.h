// Resets the configurator's global settings between fuzz inputs: CONFIG,
// the lists GROUPS and CATS, origconfig and the data directory.
#pragma once

#include <string>

// Points the data directory at a path that does not exist below dir, so
// every fallback lookup of the product fails instead of finding a real file.
void use_missing_data_dir(const std::string& dir);

// Frees the strings of CONFIG and sets it back to all zero.
void clear_config();

// Frees every node and string of GROUPS and CATS, leaving both lists empty,
// and clears origconfig. A setting replaced by a later #set line is no
// longer reachable and stays allocated.
void clear_model();
