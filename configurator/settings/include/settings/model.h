// The settings model: groups of mutually exclusive choices read from the
// configuration file's header, and lookups by name.
#pragma once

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

// Set when the configuration file was read from the data directory, so the
// rewritten file goes back there.
extern bool origconfig;

void LoadConfig();
void SetGroup(const char* group_name, const char* value);
void SetInfo(const char* catagory_name, const char* text);
const char* GetInfo(const char* catagory_name);
char* GetSetting(const char* group_name);
catagory* GetCatStruct(const char* catagory_name);
group* GetGroupStruct(const char* group_name);
