// Switches the marked blocks of one choice on or off in the configuration file.
#pragma once

// One pass over the configuration file: mode 1 disables every block that
// names the catagory, mode 2 enables them; both rewrite the group's #set lines.
void Modconfig(int mode, const char* catagory_name, const char* group_name);

void DisableSetting(const char* catagory_name, const char* group_name);
void EnableSetting(const char* catagory_name, const char* group_name);
