// Switches the marked blocks of one choice on or off in the configuration file.
#pragma once

#include <string>

// One pass over the configuration file: mode 1 disables every block that
// names the catagory, mode 2 enables them; both rewrite the group's #set lines.
void Modconfig(int mode, const char* catagory_name, const char* group_name);

// The same pass over a text in memory: returns what the pass would write.
std::string ModconfigText(int mode, const char* catagory_name, const char* group_name,
                          const std::string& text);

void DisableSetting(const char* catagory_name, const char* group_name);
void EnableSetting(const char* catagory_name, const char* group_name);
