// The choice a switch gives up, read from the settings file's text: its #set
// line where that names a choice of the group, else the choices whose own
// blocks are live. So a switch always leaves exactly one choice live, even
// in a file whose header says nothing or something wrong.
#include <algorithm>
#include <set>

#include "configfile/header.h"
#include "configfile/linereader.h"
#include "configfile/linerules.h"
#include "rewrite/switchchoice.h"

namespace {

// The group's setting as the header reader takes it (the last #set line after
// the group's declaration wins); false when there is none.
bool header_setting(const std::string& text, const std::string& group_name, std::string* setting)
{
    header_settings found;
    scan_header_text(text, [&found](const header_line& line) { take_setting(&found, line); });
    const auto it = found.settings.find(group_name);
    if (it == found.settings.end())
        return false;
    *setting = it->second;
    return true;
}

// The choices of the group that have a live block of their own: a marker
// line naming that choice alone, which leaves no comment open.
std::set<std::string> live_choices(const std::string& text, const std::vector<std::string>& choices)
{
    std::set<std::string> live;
    line_reader reader = make_text_line_reader(text);
    std::size_t size = 0;
    while (const char* line = next_line(&reader, &size)) {
        line_parts parts;
        if (split_line(line, size, &parts) != line_rule::marker || (parts.opened && !parts.closed))
            continue;
        std::vector<std::string> names;
        walk_names(parts.first_word, parts.further, [&names](std::string_view name) {
            names.emplace_back(name);
            return names.size() < 2;
        });
        if (names.size() == 1 && std::find(choices.begin(), choices.end(), names[0]) != choices.end())
            live.insert(names[0]);
    }
    return live;
}

} // namespace

std::vector<std::string> previous_choices(const std::string& text, const std::string& group,
                                          const std::vector<std::string>& choices, bool* named)
{
    std::string setting;
    const bool from_header = header_setting(text, group, &setting)
                             && std::find(choices.begin(), choices.end(), setting) != choices.end();
    if (named != nullptr)
        *named = from_header;
    if (from_header)
        return {setting};
    const std::set<std::string> live = live_choices(text, choices);
    std::vector<std::string> previous;
    for (const std::string& c : choices) {
        if (live.count(c) != 0 && std::find(previous.begin(), previous.end(), c) == previous.end())
            previous.push_back(c);
    }
    return previous;
}

std::string current_choice(const std::string& text, const std::string& group,
                           const std::vector<std::string>& choices)
{
    const std::vector<std::string> previous = previous_choices(text, group, choices);
    return previous.size() == 1 ? previous.front() : std::string();
}
