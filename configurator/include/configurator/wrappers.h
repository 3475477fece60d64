// The configurator's own layer: the entry points by their given names over
// the libraries' functions that return, and the one way the program ends
// when one of them fails.
#pragma once

#include <string>

#include "rewrite/rewrite.h"
#include "settings/read_result.h"
#include "settings/settings_files.h"

// Shows the fatal message as well, for a player who never sees standard
// error (the desktop menu's --dialogs); null while there is none.
extern void (*fatal_dialog)(const char* message);

// Writes text to standard error, shows it in the dialog when there is one,
// and ends the program with status -1 (255 to the shell).
[[noreturn]] void end_program(const std::string& text);

// Ends the program with the failure's message and its "  (REASON)" line.
void end_if_failed(const read_result& r);
void end_if_failed(const switch_result& r);

// Set when the configuration file was read from the data directory, so the
// rewritten file goes back there; LoadConfig sets it.
extern bool origconfig;

// Fills CONFIG from setup.config, here or in the data directory (origpath).
void LoadMainConfig();

// Reads GROUPS and CATS from CONFIG.config_file, here or in the data
// directory, and sets origconfig by where it was found.
void LoadConfig();

// The program's files: CONFIG's names, the data directory and origconfig.
settings_files program_files();

// One pass over the program's settings file.
void Modconfig(pass_mode mode, const char* catagory_name, const char* group_name);
void DisableSetting(const char* catagory_name, const char* group_name);
void EnableSetting(const char* catagory_name, const char* group_name);
