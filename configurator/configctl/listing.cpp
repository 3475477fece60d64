// Listing the settings model with each group's current choice.
#include "listing.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "json.h"
#include "settings/model.h"

namespace {

std::vector<const catagory*> choices_of(const char* group_name)
{
    std::vector<const catagory*> choices;
    for (const catagory* c = &CATS; c != nullptr; c = c->next) {
        if (c->name != nullptr && std::strcmp(c->group, group_name) == 0)
            choices.push_back(c);
    }
    return choices;
}

// The text the window shows for the choice: its #desc, else its name.
std::string description(const catagory* c)
{
    return GetInfo(c->name);
}

// The group's current choice; null for none. current holds one entry per
// group of the model, in its order.
const catagory* current_of(const group* g, const std::vector<selection>& current)
{
    std::size_t index = 0;
    for (const group* n = &GROUPS; n != nullptr && n != g; n = n->next)
        index += n->name != nullptr ? 1 : 0;
    if (index >= current.size() || current[index].choice.empty())
        return nullptr;
    return GetGroupChoice(g->name, current[index].choice.c_str());
}

std::string current_json(const catagory* current)
{
    return current != nullptr ? json_string(current->name) : "null";
}

std::string object_json(const group* g, const catagory* current)
{
    std::string out = "{\"group\": " + json_string(g->name) + ", \"current\": " + current_json(current)
                      + ", \"choices\": [";
    const std::vector<const catagory*> choices = choices_of(g->name);
    for (std::size_t i = 0; i < choices.size(); ++i) {
        out += std::string(i > 0 ? ", " : "") + "{\"name\": " + json_string(choices[i]->name)
               + ", \"description\": " + json_string(description(choices[i])) + "}";
    }
    return out + "]}";
}

} // namespace

std::string list_table(const std::vector<selection>& current)
{
    std::size_t width = 0;
    for (const catagory* c = &CATS; c != nullptr; c = c->next) {
        if (c->name != nullptr)
            width = std::max(width, std::strlen(c->name));
    }
    std::string out;
    for (const group* g = &GROUPS; g != nullptr; g = g->next) {
        if (g->name == nullptr)
            continue;
        out += std::string(g->name) + "\n";
        const catagory* chosen = current_of(g, current);
        for (const catagory* c : choices_of(g->name)) {
            std::string name = c->name;
            name.resize(width, ' ');
            out += (c == chosen ? "  * " : "    ") + name + "  " + description(c) + "\n";
        }
    }
    return out;
}

std::string list_json(const std::vector<selection>& current)
{
    std::string out = "[";
    for (const group* g = &GROUPS; g != nullptr; g = g->next) {
        if (g->name != nullptr)
            out += std::string(out.size() > 1 ? ",\n " : "") + object_json(g, current_of(g, current));
    }
    return out + "]\n";
}

std::string group_json(const selection& current)
{
    const group* g = GetGroupStruct(current.group.c_str());
    return object_json(g, current.choice.empty() ? nullptr : GetGroupChoice(g->name, current.choice.c_str()))
           + "\n";
}

std::string export_json(const std::vector<selection>& current)
{
    std::string out = "[";
    for (const selection& s : current) {
        const catagory* chosen =
            s.choice.empty() ? nullptr : GetGroupChoice(s.group.c_str(), s.choice.c_str());
        out += std::string(out.size() > 1 ? ",\n " : "") + "{\"group\": " + json_string(s.group)
               + ", \"current\": " + current_json(chosen) + "}";
    }
    return out + "]\n";
}
