// Selections: which choice each group has, or is to have. The current choice
// of a group is the one a switch would give up: the choice its #set line
// names, else the one choice whose own blocks are live, else none. list, get
// and export all show that one.
#pragma once

#include <string>
#include <vector>

struct selection {
    std::string group;
    std::string choice; // empty: no choice
};

// Every group of the model in header order with its current choice in text.
// A group declared twice comes twice, the second time with no choice, as the
// window shows it.
std::vector<selection> current_selections(const std::string& text);

// The selections with each group once, at its first place: what export prints.
std::vector<selection> each_group_once(const std::vector<selection>& all);

// The group's current choice in text; empty for none.
std::string current_choice_of(const std::string& text, const std::string& group);

// What switching each group in turn makes of text, as one click each would;
// an empty choice takes the group's current choice out (the disable pass
// alone). A group whose choice is already its current one is left alone.
std::string apply_selections(const std::string& text, const std::vector<selection>& wanted);
