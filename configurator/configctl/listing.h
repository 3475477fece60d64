// The groups and choices of the settings model as text: a table for people
// and a JSON document for programs.
#pragma once

#include <string>

// One block per group in header order: the group's name, then one line per
// choice with its name and description, the current one marked with '*'.
std::string list_table();

// [{"group": NAME, "current": NAME or null, "choices": [{"name": NAME,
// "description": TEXT}, ...]}, ...] and a line feed.
std::string list_json();
