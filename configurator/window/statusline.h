// A line of text under the info text, there only while it has something to
// say: a switch waiting for another program, or why a switch did not happen.
#pragma once

#include <string>

#include "window/shown_window.h"

// Shows text in the line, making the line where it is not there yet.
void show_status(status_line& line, const std::string& text);

// Shows text for seconds, then takes the line away (unless something else
// was shown meanwhile).
void show_status_for(status_line& line, const std::string& text, unsigned seconds);

// Takes the line away.
void clear_status(status_line& line);
