// The commands that change the settings file: set, import and reset. Each
// is one commit under the writers' lock, or no write at all.
#pragma once

#include <string>
#include <vector>

#include "commands.h"
#include "rewrite/settings_switch.h"
#include "selections.h"
#include "settings/settings_files.h"

int set_command(const request& req, const settings_files& files);
// import's lines are read before the directories are entered, so a file
// name is taken where the command was given: the named file, or standard
// input for "-". 0, or 1 after saying why not.
int read_import_input(const std::string& name, std::string* text);
int import_command(const request& req, const settings_files& files, const std::string& input);
int reset_command(const request& req, const settings_files& files);

// The change itself: takes the lock (not for --dry-run) and lets the one
// switch read the text, make the change and commit it once; with --dry-run
// prints the one diff instead. Nothing is written when nothing changes.
int change_settings(const request& req, const settings_files& files, const text_change& change);
