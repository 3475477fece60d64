// Switches the marked blocks of one choice on or off in the settings file.
#pragma once

#include <string>

#include "rewrite/result.h"
#include "settings/settings_files.h"

// What a pass does to every block that names the catagory (the numbers are
// the modes 1 and 2 of the pass).
enum class pass_mode { disable = 1, enable = 2 };

// One pass over the settings file of files as one switch: under the
// writers' lock (waited for up to 10 seconds) the file is read, every block
// that names the catagory is disabled or enabled and the group's #set lines
// rewritten in memory, and the file is committed once (not at all when the
// pass changes nothing). Switched or unchanged; failed with the message and
// the reason when the lock cannot be had or a file cannot be read or written.
switch_result modconfig_pass(const settings_files& files, pass_mode mode, const char* catagory_name,
                             const char* group_name);

// The same pass over a text in memory: returns what the pass would write.
std::string ModconfigText(pass_mode mode, const char* catagory_name, const char* group_name,
                          const std::string& text);
