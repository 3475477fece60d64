// The configurator's own layer: the entry points and records by their given
// names over the libraries' functions that return, and the one way the
// program ends when one of them fails. Nothing below this layer reads or
// writes these globals.
#pragma once

#include <string>

#include "rewrite/rewrite.h"
#include "settings/read_result.h"
#include "settings/session.h"
#include "settings/settings_files.h"
#include "settings/settings_model.h"

// Shows the fatal message as well, for a player who never sees standard
// error (the desktop menu's --dialogs); null while there is none.
extern void (*fatal_dialog)(const char* message);

// Writes text to standard error, shows it in the dialog when there is one,
// and ends the program with status -1 (255 to the shell).
[[noreturn]] void end_program(const std::string& text);

// Ends the program with the failure's message and its "  (REASON)" line.
void end_if_failed(const read_result& r);
void end_if_failed(const switch_result& r);

// The button is GTK's; the records only carry it.
typedef struct _GtkWidget GtkWidget;

// One group of choices. A list of groups ends in a node with a null name.
struct group {
    char* name;
    char* setting; // name of the chosen catagory; null while nothing set it
    group* next;
};

// One choice of a group. A list of choices ends in a node with a null name.
struct catagory {
    char* group; // the group's name
    char* name;  // also the name that marks the choice's blocks in the file
    char* info;  // display text from #desc; null when there is none
    GtkWidget* button;
    catagory* next;
};

// The model as lists, in header order; LoadConfig builds them from the model.
extern group GROUPS;
extern catagory CATS;

// Builds GROUPS and CATS anew from the model, freeing the old lists.
void fill_lists(const settings_model& model);

// Set when the configuration file was read from the data directory, so the
// rewritten file goes back there; LoadConfig sets it.
extern bool origconfig;

// Fills CONFIG from setup.config, here or in the data directory (origpath).
void LoadMainConfig();

// Reads the settings file named by CONFIG.config_file, here or in the data
// directory, once: the session's model, GROUPS and CATS; sets origconfig by
// where it was found.
void LoadConfig();

// The program's files: CONFIG's names, the data directory and origconfig.
settings_files program_files();

// The session the window is handed: the program's files, CONFIG's values and
// the model of the settings file as LoadConfig read it.
session program_session();

// One pass over the program's settings file as one locked switch, one commit.
void Modconfig(pass_mode mode, const char* catagory_name, const char* group_name);
void DisableSetting(const char* catagory_name, const char* group_name);
void EnableSetting(const char* catagory_name, const char* group_name);
