// Switching a group's choice: the current choice is taken from the file, not
// from the model, so a switch made meanwhile by another program is undone
// properly rather than leaving two live choices.
#include "switchchoice.h"

#include <map>

#include "lines.h"
#include "rewrite.h"
#include "writers_lock.h"

catagory* FileChoice(const char* group_name)
{
    std::map<std::string, std::string> settings;
    if (!ReadFileSettings(&settings))
        return nullptr;
    auto found = settings.find(group_name);
    return found == settings.end() ? nullptr : GetGroupChoice(group_name, found->second.c_str());
}

bool SwitchChoice(catagory* choice)
{
    // From reading the current choice to the second pass, one change: any
    // other writer, a window or a script, waits for it.
    writers_lock held = lock_writers();
    catagory* previous = FileChoice(choice->group);
    if (previous == choice)
        return false;
    if (group* g = GetGroupStruct(choice->group))
        g->setting = NewString(choice->name);
    if (previous != nullptr)
        DisableSetting(previous->name, previous->group);
    EnableSetting(choice->name, choice->group);
    return true;
}

std::string SwitchedText(const std::string& text, const catagory* previous, const catagory* choice)
{
    std::string disabled =
        previous != nullptr ? ModconfigText(1, previous->name, previous->group, text) : text;
    return ModconfigText(2, choice->name, choice->group, disabled);
}
