// The files of the settings the window shows, handed to ShowMain once, and
// the window's stop when something it cannot do without fails.
#pragma once

#include <string>

#include "settings/settings_files.h"

const settings_files& shown_files();

// Ends the main loop for good, so that ShowMain returns text (the whole
// message) to the program, which ends with it; no click is taken meanwhile.
void stop_window(const std::string& text);

// Whether stop_window was called.
bool window_stopped();
