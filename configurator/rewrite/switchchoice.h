// Switching a group to another choice: what a click in the window does and
// what the command-line tool does, in one place.
#pragma once

#include <string>

#include "model.h"

// The group's current choice in the configuration file as it is now (another
// program may have switched it since the model was read): the choice of that
// group that its #set line names. Null when it names none, or the file cannot
// be read.
catagory* FileChoice(const char* group_name);

// Switches the choice's group to it under the writers' lock: disables the
// group's current choice in the file (when it has one), then enables the new
// one, two passes, and
// records the choice as the group's setting in the model. Nothing is written
// when the choice is already the current one; then it returns false.
bool SwitchChoice(catagory* choice);

// What the switch would make of the file's text, computed in memory by the
// same two passes, from the current choice previous (which may be null).
std::string SwitchedText(const std::string& text, const catagory* previous, const catagory* choice);
