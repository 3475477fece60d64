// The one switch: one read under the lock, every request checked against
// that text, all applied in memory, one commit or none.
#include "rewrite/settings_switch.h"

#include <cerrno>

#include "commit.h"
#include "rewrite/rewrite.h"
#include "rewrite/switchchoice.h"

namespace {

// The disable pass for every choice the group would give up.
std::string without_choice(const std::string& text, const settings_model& model, const std::string& group)
{
    std::string result = text;
    for (const std::string& p : previous_choices(text, group, choices_of(model, group)))
        result = ModconfigText(pass_mode::disable, p.c_str(), group.c_str(), result);
    return result;
}

// Every previous choice disabled, then the new one enabled; the text as it
// is when the #set line already names the choice.
std::string switched_to(const std::string& text, const settings_model& model, const selection& s)
{
    bool named = false;
    const std::vector<std::string> previous =
        previous_choices(text, s.group, choices_of(model, s.group), &named);
    if (named && previous.front() == s.choice)
        return text;
    std::string result = text;
    for (const std::string& p : previous) {
        if (p != s.choice)
            result = ModconfigText(pass_mode::disable, p.c_str(), s.group.c_str(), result);
    }
    return ModconfigText(pass_mode::enable, s.choice.c_str(), s.group.c_str(), result);
}

} // namespace

std::string apply_selections(const std::string& text, const settings_model& model,
                             const std::vector<selection>& wanted)
{
    std::string result = text;
    for (const selection& s : wanted)
        result = s.choice.empty() ? without_choice(result, model, s.group) : switched_to(result, model, s);
    return result;
}

std::string current_choice_in(const std::string& text, const settings_model& model, const std::string& group)
{
    return current_choice(text, group, choices_of(model, group));
}

text_change select(const std::vector<selection>& wanted, const std::string& name)
{
    return [wanted, name](const std::string& text, const settings_model& model, std::string* result) {
        std::vector<std::string> problems;
        for (const selection& s : wanted) {
            if (find_group(model, s.group) == nullptr)
                problems.push_back("no group '" + s.group + "' in " + name);
            else if (!s.choice.empty() && find_choice(model, s.group, s.choice) == nullptr)
                problems.push_back("no choice '" + s.choice + "' in group '" + s.group + "' of " + name);
        }
        if (problems.empty())
            *result = apply_selections(text, model, wanted);
        return problems;
    };
}

namespace {

// How often the file is read again when another file took its name between
// the read and the replacement.
constexpr int switch_tries = 3;

// One read, change and commit.
switch_outcome switch_once(const settings_files& files, const text_change& change, const writers_lock* held,
                           const switch_seam& seam)
{
    switch_outcome out;
    file_id read_from;
    if (!read_whole_file(files.settings_path, &out.before, &read_from)) {
        out.result = failed_on(failure_kind::read, files.settings_name, errno);
        return out;
    }
    if (seam)
        seam(switch_step::read);
    out.problems = change(out.before, read_model(out.before), &out.after);
    if (!out.problems.empty()) {
        out.after = out.before;
        out.result.status = switch_status::undeclared;
        out.result.message = out.problems.front() + "\n";
        return out;
    }
    if (out.after == out.before) {
        out.result.status = switch_status::unchanged;
        return out;
    }
    if (held == nullptr) {
        out.result.status = switch_status::switched;
        return out;
    }
    out.result = commit_text(files, out.after, read_from, seam);
    return out;
}

} // namespace

switch_outcome switch_settings(const settings_files& files, const text_change& change,
                               const writers_lock* held, const switch_seam& seam)
{
    switch_outcome out;
    for (int tries = 0; tries < switch_tries; ++tries) {
        out = switch_once(files, change, held, seam);
        if (!out.result.changed)
            return out;
    }
    out.result.message = files.settings_name + " changed while being switched; nothing changed\n";
    out.result.why = "changed while being switched";
    return out;
}
