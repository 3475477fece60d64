// The groups and choices of the settings model as text: a table for people
// and a JSON document for programs.
#pragma once

#include <string>
#include <vector>

#include "selections.h"
#include "settings/settings_model.h"

// The current choices are given as current_selections has them, one entry
// per group of the model, in its order.

// One block per group in header order: the group's name, then one line per
// choice with its name and description, the current one marked with '*'.
std::string list_table(const settings_model& model, const std::vector<selection>& current);

// [{"group": NAME, "current": NAME or null, "choices": [{"name": NAME,
// "description": TEXT}, ...]}, ...] and a line feed.
std::string list_json(const settings_model& model, const std::vector<selection>& current);

// The one group's object of list_json, and a line feed.
std::string group_json(const settings_model& model, const selection& current);

// The names for shell completion, byte for byte: for each group in header
// order "G" and its name, then "C" and the name of each of its choices, each
// record ended by a NUL byte. Names that no argument can carry (empty, or
// holding a NUL byte) are left out, a group's choices with it.
std::string list_names(const settings_model& model);

// {"group": NAME, "current": NAME or null}: one group of export_json.
std::string export_object(const selection& current);

// [{"group": NAME, "current": NAME or null}, ...] and a line feed.
std::string export_json(const std::vector<selection>& current);
