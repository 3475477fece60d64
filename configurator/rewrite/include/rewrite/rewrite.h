// Switches the marked blocks of one choice on or off in the settings file.
#pragma once

#include <string>

#include "rewrite/result.h"
#include "settings/settings_files.h"

// What a pass does to every block that names the catagory (the numbers are
// the modes 1 and 2 of the pass).
enum class pass_mode { disable = 1, enable = 2 };

// One pass over the settings file of files: disables or enables every block
// that names the catagory; both rewrite the group's #set lines. The file is
// read under its plain name, else in the data directory, streamed into the
// temporary file, and copied back over files.settings_path. Switched, or
// failed with the message and the reason when a file cannot be read or written.
switch_result modconfig_pass(const settings_files& files, pass_mode mode, const char* catagory_name,
                             const char* group_name);

// The same pass over a text in memory: returns what the pass would write.
std::string ModconfigText(pass_mode mode, const char* catagory_name, const char* group_name,
                          const std::string& text);
