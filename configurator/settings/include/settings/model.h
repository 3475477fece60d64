// The settings model: groups of mutually exclusive choices read from the
// configuration file's header, and lookups by name.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "settings/read_result.h"
#include "settings/settings_files.h"

// The model only stores the button; GTK's own declaration of the type.
typedef struct _GtkWidget GtkWidget;

// One group of choices. A list of groups ends in a node with a null name.
struct group {
    char* name;
    char* setting; // name of the chosen catagory; null while nothing set it
    group* next;
};

// One choice of a group. A list of choices ends in a node with a null name.
struct catagory {
    char* group; // the group's name, shared by all choices of one #cat line
    char* name;  // also the name that marks the choice's blocks in the file
    char* info;  // display text from #desc; null when there is none
    GtkWidget* button;
    catagory* next;
};

extern group GROUPS;
extern catagory CATS;

// Reads GROUPS and CATS from the header of the configuration file, looked
// for under its plain name, else in data_dir; *from_data_dir tells where it
// was found. The lists as they were, and the reason, when it cannot be read.
// Throws memory_exhausted when there is no memory for the model.
read_result load_config(const std::string& data_dir, const char* config_file, bool* from_data_dir);

// The settings that the header of the settings file gives as it is now, read
// afresh without touching the model: group name to setting, for the groups
// whose #set line comes after their declaration. False when the file cannot
// be read.
bool ReadFileSettings(const settings_files& files, std::map<std::string, std::string>* settings);
// Empties GROUPS and CATS and reads them afresh from the settings file, as
// LoadConfig does; their old nodes are left in place, as every node of the
// model is. False, with the lists as they were, when the file cannot be read.
bool ReloadConfig(const settings_files& files);

// The header lines that the window's columns are built from (#groups, #cat
// and #desc) as one text, which changes exactly when the columns would.
// False when the file cannot be read.
bool ReadHeaderShape(const settings_files& files, std::string* shape);

// Whether the settings file's header, as it is now, declares the group and
// the choice in that group. True when the file cannot be read, so that the
// pass that follows reports that as it always has.
bool FileDeclaresChoice(const settings_files& files, const char* group_name, const char* catagory_name);

// Whether the header of a settings file's text declares the group and the
// choice in it.
bool HeaderDeclaresChoice(std::string_view text, const char* group_name, const char* catagory_name);

// The model is changed here only: the group's setting becomes a copy of
// value (the first group of that name, for SetGroup).
void SetGroup(const char* group_name, const char* value);
void SetGroupSetting(group* g, const char* value);
void SetInfo(const char* catagory_name, const char* text);
const char* GetInfo(const char* catagory_name);
char* GetSetting(const char* group_name);
catagory* GetCatStruct(const char* catagory_name);
group* GetGroupStruct(const char* group_name);

// The choice of that name in that group (choice names may repeat across
// groups); null when the group has none of that name.
catagory* GetGroupChoice(const char* group_name, const char* catagory_name);
