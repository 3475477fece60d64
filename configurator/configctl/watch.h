// configctl watch: follows the settings file and prints each change of a
// group's current choice, until a signal or the reader of its output ends it.
#pragma once

#include "commands.h"
#include "settings/settings_files.h"

// Runs until SIGINT, SIGTERM, SIGHUP or standard output hung up; returns the exit
// status. Where LC_FOLLOW_LOG names a file, "watching" is added to it once
// the file is followed, and "gone" when it could not be read, so that tests
// need not sleep.
int watch_command(const request& req, const settings_files& files);
