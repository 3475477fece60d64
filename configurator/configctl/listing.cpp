// Listing the settings model with each group's current choice.
#include "listing.h"

#include <algorithm>

#include "json.h"

namespace {

// Builds text from the settings model and the current selections; each function returns a string
// and leaves the writing to its caller. list_table and list_json walk the model's groups and pair
// group i with entry i of the selections through current_at, so both must be in the same order.
// list_json and group_json share object_json, and the current choice reaches the JSON through
// current_json, where an empty string, which stands for no choice, becomes null.
std::string current_json(const std::string& current)
{
    return !current.empty() ? json_string(current) : "null";
}

std::string object_json(const settings_model& model, const std::string& group, const std::string& current)
{
    std::string out =
        "{\"group\": " + json_string(group) + ", \"current\": " + current_json(current) + ", \"choices\": [";
    const std::vector<std::string> choices = choices_of(model, group);
    for (std::size_t i = 0; i < choices.size(); ++i) {
        out += std::string(i > 0 ? ", " : "") + "{\"name\": " + json_string(choices[i])
               + ", \"description\": " + json_string(description_of(model, choices[i])) + "}";
    }
    return out + "]}";
}

// The group's current choice at index; empty for none.
std::string current_at(std::size_t index, const std::vector<selection>& current)
{
    return index < current.size() ? current[index].choice : std::string();
}

} // namespace

std::string list_table(const settings_model& model, const std::vector<selection>& current)
{
    // The width is taken over the whole model, not per group, so that descriptions line up across
    // the blocks; with "low" and "medium" it is 6 and "low" gets three blanks.
    std::size_t width = 0;
    for (const model_choice& c : model.choices)
        width = std::max(width, c.name.size());
    std::string out;
    for (std::size_t i = 0; i < model.groups.size(); ++i) {
        const std::string& group = model.groups[i].name;
        out += group + "\n";
        const std::string chosen = current_at(i, current);
        // With no current choice the mark counts as already given, so even a choice with an empty
        // name, which would equal chosen, gets no '*'.
        bool marked = chosen.empty();
        for (const std::string& choice : choices_of(model, group)) {
            std::string name = choice;
            name.resize(width, ' ');
            // A choice declared twice in its group is marked once, at its first place.
            const bool mark = !marked && choice == chosen;
            marked = marked || mark;
            out += (mark ? "  * " : "    ") + name + "  " + description_of(model, choice) + "\n";
        }
    }
    return out;
}

std::string list_json(const settings_model& model, const std::vector<selection>& current)
{
    // Once out is longer than its opening bracket it holds an object, and the next one needs a
    // separator; no groups give "[]".
    std::string out = "[";
    for (std::size_t i = 0; i < model.groups.size(); ++i)
        out += std::string(out.size() > 1 ? ",\n " : "")
               + object_json(model, model.groups[i].name, current_at(i, current));
    return out + "]\n";
}

std::string group_json(const settings_model& model, const selection& current)
{
    return object_json(model, current.group, current.choice) + "\n";
}

std::string list_names(const settings_model& model)
{
    const auto usable = [](const std::string& name) { return !name.empty() && name.find('\0') == name.npos; };
    std::string out;
    for (const model_group& g : model.groups) {
        // Skipping the group must skip its choices too: a "C" record belongs to the last "G"
        // before it.
        if (!g.first || !usable(g.name))
            continue;
        out += "G" + g.name + '\0';
        for (const std::string& choice : choices_of(model, g.name)) {
            if (usable(choice))
                out += "C" + choice + '\0';
        }
    }
    return out;
}

std::string export_object(const selection& current)
{
    return "{\"group\": " + json_string(current.group) + ", \"current\": " + current_json(current.choice)
           + "}";
}

std::string export_json(const std::vector<selection>& current)
{
    std::string out = "[";
    for (const selection& s : current)
        out += std::string(out.size() > 1 ? ",\n " : "") + export_object(s);
    return out + "]\n";
}
