// Current choices from the settings text, as a switch takes them.
#include "selections.h"

#include <set>

// Reads each group's current choice from the settings text, in model order, and can thin that list
// to the first entry of each group name.
std::vector<selection> current_selections(const std::string& text, const settings_model& model)
{
    std::vector<selection> all;
    for (const model_group& g : model.groups)
        all.push_back({g.name, g.first ? current_choice_in(text, model, g.name) : ""});
    return all;
}

std::vector<selection> each_group_once(const std::vector<selection>& all)
{
    std::vector<selection> once;
    std::set<std::string> seen;
    for (const selection& s : all) {
        // insert gives true only for a name not met before.
        if (seen.insert(s.group).second)
            once.push_back(s);
    }
    return once;
}
