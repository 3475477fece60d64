// Switches the marked blocks of one choice on or off in the configuration file.
#pragma once

#include <string>

// What a pass does to every block that names the catagory (the numbers are
// the modes 1 and 2 of the pass).
enum class pass_mode { disable = 1, enable = 2 };

// One pass over the configuration file: disables or enables every block that
// names the catagory; both rewrite the group's #set lines.
void Modconfig(pass_mode mode, const char* catagory_name, const char* group_name);

// The same pass over a text in memory: returns what the pass would write.
std::string ModconfigText(pass_mode mode, const char* catagory_name, const char* group_name,
                          const std::string& text);

void DisableSetting(const char* catagory_name, const char* group_name);
void EnableSetting(const char* catagory_name, const char* group_name);
