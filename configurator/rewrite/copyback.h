// Putting a pass's result in place: the temporary file's text replaces the
// settings file without ever leaving it half-written.
#pragma once

#include <string>

#include "rewrite/result.h"
#include "settings/settings_files.h"

// Copies the temporary file at temp_path over the settings file of files.
// Switched, or failed with the matching message when that cannot be done.
switch_result copy_back(const settings_files& files, const std::string& temp_path);
