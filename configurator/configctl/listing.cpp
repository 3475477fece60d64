// Listing the settings model. The current choice is the choice of the group
// that its setting names; "none", or a name of no choice of the group, is none.
#include "listing.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "json.h"
#include "model.h"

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

const catagory* current_of(const group* g)
{
    return g->setting != nullptr ? GetGroupChoice(g->name, g->setting) : nullptr;
}

// The text the window shows for the choice: its #desc, else its name.
std::string description(const catagory* c)
{
    return GetInfo(c->name);
}

} // namespace

std::string list_table()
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
        const catagory* current = current_of(g);
        for (const catagory* c : choices_of(g->name)) {
            std::string name = c->name;
            name.resize(width, ' ');
            out += (c == current ? "  * " : "    ") + name + "  " + description(c) + "\n";
        }
    }
    return out;
}

std::string list_json()
{
    std::string out = "[";
    for (const group* g = &GROUPS; g != nullptr; g = g->next) {
        if (g->name == nullptr)
            continue;
        const catagory* current = current_of(g);
        out += std::string(out.size() > 1 ? ",\n " : "") + "{\"group\": " + json_string(g->name)
               + ", \"current\": " + (current != nullptr ? json_string(current->name) : "null")
               + ", \"choices\": [";
        const std::vector<const catagory*> choices = choices_of(g->name);
        for (std::size_t i = 0; i < choices.size(); ++i) {
            out += std::string(i > 0 ? ", " : "") + "{\"name\": " + json_string(choices[i]->name)
                   + ", \"description\": " + json_string(description(choices[i])) + "}";
        }
        out += "]}";
    }
    return out + "]\n";
}
