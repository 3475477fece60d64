// Building the settings model from a header's lines, and its lookups.
#include "settings/settings_model.h"

#include "configfile/header.h"
#include "configfile/lines.h"

namespace {

// Builds a settings_model from header text in a single scan, then answers lookups on it by walking
// its vectors. For each header line read_model calls take_line, which adds groups, choices and
// descriptions at once, and take_setting, which gathers #set values apart until give_settings
// copies them onto the groups. A #desc therefore reaches only choices already read. Pointers
// returned by find_group and find_choice point into the model's vectors, so they last only while
// the model lives and its vectors stay unchanged.
void read_groups(settings_model* model, std::string_view words)
{
    std::string_view word;
    while (next_word(&words, &word)) {
        model_group g;
        g.name = std::string(word);
        // Looked up before the push, or the group would find itself: "#groups A B A" gives true,
        // true, false.
        g.first = find_group(*model, word) == nullptr;
        model->groups.push_back(std::move(g));
    }
}

void read_cat(settings_model* model, std::string_view words)
{
    std::string_view group, word;
    if (!next_word(&words, &group))
        return;
    while (next_word(&words, &word))
        model->choices.push_back({std::string(group), std::string(word), "", false});
}

void read_desc(settings_model* model, std::string_view words)
{
    std::string_view name;
    if (!next_word(&words, &name))
        return;
    // Stops at the first match, so with "high" in both G1 and G2, "#desc high Sharp" describes
    // G1's choice alone.
    for (model_choice& c : model->choices) {
        if (c.name == name) {
            c.info = std::string(words);
            // Set even when no text is left, so description_of then returns an empty string, not
            // the name.
            c.has_info = true;
            return;
        }
    }
}

void take_line(settings_model* model, const header_line& line)
{
    // The readers take views into this string, so it must outlive their calls; what they keep they
    // copy.
    std::string held;
    if (!held_rest(line, &held))
        return;
    if (line.kind == header_kind::groups)
        read_groups(model, held);
    else if (line.kind == header_kind::cat)
        read_cat(model, held);
    else if (line.kind == header_kind::desc)
        read_desc(model, held);
}

// Each group's setting, by the header reader's rule for #set lines; a group
// declared twice has it in its first column.
void give_settings(settings_model* model, const header_settings& found)
{
    for (const auto& [name, value] : found.settings) {
        for (model_group& g : model->groups) {
            if (g.name == name) {
                g.setting = value;
                g.has_setting = true;
                // Leaves later declarations unset: "#groups A A" with "#set A v" gives only the
                // first A the value.
                break;
            }
        }
    }
}

} // namespace

settings_model read_model(std::string_view text)
{
    settings_model model;
    header_settings found;
    scan_header_text(text, [&model, &found](const header_line& line) {
        take_line(&model, line);
        take_setting(&found, line);
    });
    give_settings(&model, found);
    return model;
}

const model_group* find_group(const settings_model& model, std::string_view name)
{
    for (const model_group& g : model.groups) {
        if (g.name == name)
            return &g;
    }
    return nullptr;
}

const model_choice* find_choice(const settings_model& model, std::string_view group, std::string_view name)
{
    for (const model_choice& c : model.choices) {
        if (c.name == name && c.group == group)
            return &c;
    }
    return nullptr;
}

std::vector<std::string> choices_of(const settings_model& model, std::string_view group)
{
    std::vector<std::string> names;
    for (const model_choice& c : model.choices) {
        if (c.group == group)
            names.push_back(c.name);
    }
    return names;
}

std::string description_of(const settings_model& model, std::string_view choice_name)
{
    for (const model_choice& c : model.choices) {
        if (c.name == choice_name)
            return c.has_info ? c.info : c.name;
    }
    return std::string(choice_name);
}

bool declares(const settings_model& model, std::string_view group, std::string_view choice)
{
    // Both tests are needed: "#cat Ghost boo" alone adds a choice that find_choice finds although
    // no group Ghost is declared.
    return find_group(model, group) != nullptr && find_choice(model, group, choice) != nullptr;
}

std::string header_shape(std::string_view text)
{
    std::string shape;
    scan_header_text(text, [&shape](const header_line& line) {
        std::string rest;
        const header_kind k = line.kind;
        // #set lines are left out, so switching a setting keeps the shape equal.
        if ((k == header_kind::groups || k == header_kind::cat || k == header_kind::desc)
            && held_rest(line, &rest))
            shape.append(line.keyword).append(" ").append(rest).append("\n");
    });
    return shape;
}
