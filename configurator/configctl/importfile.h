// Reading the lines that export prints and import takes: "GROUP CHOICE" one
// a line, "GROUP none" for no choice, blank lines and '#' comments allowed.
#pragma once

#include <string>
#include <vector>

#include "selections.h"
#include "settings/settings_model.h"

// The selections that text asks for, checked against the settings model.
// Each bad line adds "NAME:LINE: what is wrong" to *problems, and a text
// with any problem selects nothing.
std::vector<selection> read_selections(const std::string& text, const std::string& name,
                                       const settings_model& model, std::vector<std::string>* problems);

// The export text: one "GROUP CHOICE" line per group, "GROUP none" for none;
// a group whose name no line can carry (empty, or holding a tab, carriage
// return or NUL) is left out.
std::string selections_text(const std::vector<selection>& all);
