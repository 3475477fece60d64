// The changes watch prints, and the agreed read it takes texts from.
#include "watchstate.h"

#include <algorithm>
#include <cerrno>

#include "importfile.h"
#include "listing.h"
#include "settings/filehandle.h"
#include "terminal_text.h"

namespace {

// How many reads in a row may disagree before the text is looked at later.
constexpr int READS_IN_A_ROW = 4;

bool watched(const watch_state& state, const std::string& group)
{
    return state.named.empty()
           || std::find(state.named.begin(), state.named.end(), group) != state.named.end();
}

bool declares(const std::vector<selection>& current, const std::string& group)
{
    return std::any_of(current.begin(), current.end(), [&](const selection& s) { return s.group == group; });
}

} // namespace

// Updates the shown choices while it collects the changes, so the same text taken twice gives
// nothing the second time. That is how take_start sets the baseline: it calls this and drops the
// result.
std::vector<selection> take_text(watch_state& state, const std::string& text)
{
    // One entry per group matters below: a group listed twice with different choices would be
    // reported twice for each text, forever.
    const std::vector<selection> current = each_group_once(current_selections(text, read_model(text)));
    std::vector<selection> changes;
    for (const selection& s : current) {
        if (!watched(state, s.group))
            continue;
        auto seen = std::find_if(state.shown.begin(), state.shown.end(),
                                 [&](const auto& shown) { return shown.first == s.group; });
        if (seen == state.shown.end())
            state.shown.emplace_back(s.group, s.choice);
        else if (seen->second != s.choice)
            seen->second = s.choice;
        else
            continue;
        changes.push_back(s);
    }
    // A group that left the header keeps its entry with an empty choice, so its loss is reported
    // once. If it had "x" and returns with "x", that differs from "" and is a change again.
    for (auto& [group, choice] : state.shown) {
        if (!choice.empty() && !declares(current, group)) {
            choice.clear();
            changes.push_back({group, ""});
        }
    }
    return changes;
}

std::string watch_line(const selection& change, watch_form form)
{
    if (form == watch_form::json)
        return export_object(change) + "\n";
    const std::string line = selections_text({change});
    return form == watch_form::terminal ? terminal_text(line) : line;
}

agreed_read read_agreed(const std::string& path, std::string* text, const std::function<void()>& between)
{
    if (!read_whole_file(path, text))
        return agreed_read::unreadable;
    std::string again;
    // At most five reads in all: the one above and four compared with their predecessor.
    for (int i = 0; i < READS_IN_A_ROW; ++i) {
        if (between)
            between();
        if (!read_whole_file(path, &again))
            return agreed_read::unreadable;
        if (again == *text)
            return agreed_read::agreed;
        // The newer text becomes the one to match: reads A, B, B agree at the third.
        text->swap(again);
    }
    return agreed_read::disagreed;
}
