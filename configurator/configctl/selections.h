// Selections: which choice each group has, or is to have. The current choice
// of a group is the one a switch would give up: the choice its #set line
// names, else the one choice whose own blocks are live, else none. list, get
// and export all show that one.
#pragma once

#include <string>
#include <vector>

#include "rewrite/settings_switch.h"
#include "settings/settings_model.h"

// Every group of the model in header order with its current choice in text.
// A group declared twice comes twice, the second time with no choice, as the
// window shows it.
std::vector<selection> current_selections(const std::string& text, const settings_model& model);

// The selections with each group once, at its first place: what export prints.
std::vector<selection> each_group_once(const std::vector<selection>& all);
