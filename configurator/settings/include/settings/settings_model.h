// The settings model as a value: the groups and choices a settings file's
// header declares, in header order, with their descriptions and settings.
// Built from the file's text; it holds nothing but strings and vectors.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One declaration of a group by a #groups line.
struct model_group {
    std::string name;
    std::string setting;      // the value of the group's #set line
    bool has_setting = false; // false while no #set line gave one
    bool first = true;        // false for a second declaration of the same name
};

// One choice of a #cat line. The group word need not be a declared group.
struct model_choice {
    std::string group;
    std::string name; // also the name that marks the choice's blocks
    std::string info; // display text from #desc
    bool has_info = false;
};

struct settings_model {
    std::vector<model_group> groups;   // header order; a name declared twice comes twice
    std::vector<model_choice> choices; // header order
};

// The model the header of a settings file's text declares. A #set line
// counts for the first group of its name declared before it, a #desc line
// for the first choice of its name declared before it.
settings_model read_model(std::string_view text);

// The first group of that name; null when there is none.
const model_group* find_group(const settings_model& model, std::string_view name);

// The choice of that name in that group (choice names may repeat across
// groups); null when the group has none of that name.
const model_choice* find_choice(const settings_model& model, std::string_view group, std::string_view name);

// The group's choices' names, in header order.
std::vector<std::string> choices_of(const settings_model& model, std::string_view group);

// The text shown for a choice: the #desc of the first choice of that name,
// else the name itself.
std::string description_of(const settings_model& model, std::string_view choice_name);

// Whether the group is declared and the choice is one of it.
bool declares(const settings_model& model, std::string_view group, std::string_view choice);

// The #groups, #cat and #desc lines of a text's header as one text, which
// changes exactly when the window's columns would.
std::string header_shape(std::string_view text);
