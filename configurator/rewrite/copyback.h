// Putting a pass's result in place: the temporary file's text replaces the
// configuration file without ever leaving it half-written.
#pragma once

#include <string>

// Copies the temporary file at temp_path over the configuration file (its
// plain name, or its path in the data directory when origconfig is set).
// Ends the process with the matching message when that cannot be done.
void copy_back(const std::string& temp_path);
