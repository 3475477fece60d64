// What the window shows, handed to ShowMain once: the session's files, its
// layout and the model; and the window's stop when something it cannot do
// without fails.
#pragma once

#include <string>

#include "settings/session.h"

const settings_files& shown_files();

// The model as the window holds it, for the click and the file's follower to change.
settings_model& window_model();

// Ends the main loop for good, so that ShowMain returns text (the whole
// message) to the program, which ends with it; no click is taken meanwhile.
void stop_window(const std::string& text);

// Whether stop_window was called.
bool window_stopped();
