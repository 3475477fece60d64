// Current choices from the settings text, and several switches applied to a
// text in memory with the window's own passes.
#include "selections.h"

#include <set>

#include "rewrite/rewrite.h"
#include "rewrite/switchchoice.h"
#include "settings/model.h"

std::string current_choice_of(const std::string& text, const std::string& group)
{
    return current_choice(text, group, choices_of(group.c_str()));
}

std::vector<selection> current_selections(const std::string& text)
{
    std::vector<selection> all;
    for (const group* g = &GROUPS; g != nullptr; g = g->next) {
        if (g->name != nullptr)
            all.push_back({g->name, GetGroupStruct(g->name) == g ? current_choice_of(text, g->name) : ""});
    }
    return all;
}

std::vector<selection> each_group_once(const std::vector<selection>& all)
{
    std::vector<selection> once;
    std::set<std::string> seen;
    for (const selection& s : all) {
        if (seen.insert(s.group).second)
            once.push_back(s);
    }
    return once;
}

namespace {

// The disable pass for every choice the group would give up.
std::string without_choice(const std::string& text, const std::string& group)
{
    std::string result = text;
    for (const std::string& p : previous_choices(text, group, choices_of(group.c_str())))
        result = ModconfigText(pass_mode::disable, p.c_str(), group.c_str(), result);
    return result;
}

} // namespace

std::string apply_selections(const std::string& text, const std::vector<selection>& wanted)
{
    std::string result = text;
    for (const selection& s : wanted) {
        if (s.choice.empty()) {
            result = without_choice(result, s.group);
            continue;
        }
        switch_request sw;
        sw.group = s.group;
        sw.choice = s.choice;
        sw.choices = choices_of(s.group.c_str());
        bool unchanged = false;
        std::string switched = switched_text(result, sw, &unchanged);
        if (!unchanged)
            result = std::move(switched);
    }
    return result;
}
