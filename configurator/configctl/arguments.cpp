// Checks each command's words against its usage: the flags it takes, how
// many arguments, and set's two forms.
#include "arguments.h"
#include "i18n/i18n.h"

#include <algorithm>
#include <set>

namespace {

// Takes the flag out of the words; tells whether it was there.
bool take_flag(std::vector<std::string>* words, const char* flag)
{
    const auto it = std::find(words->begin(), words->end(), flag);
    if (it == words->end())
        return false;
    words->erase(it);
    return true;
}

std::string count_error(const request& req, std::size_t have, std::size_t low, std::size_t high)
{
    if (have < low)
        return fill(_("%s: too few arguments"), {req.command});
    if (have > high)
        return fill(_("%s: too many arguments"), {req.command});
    return "";
}

// set GROUP CHOICE, or set GROUP=CHOICE ... split at the first '='.
std::string read_set(const std::vector<std::string>& words, request* req)
{
    if (words.empty())
        return fill(_("%s: too few arguments"), {"set"});
    const bool pairs = words[0].find('=') != std::string::npos;
    // The old form's choice may hold a '=' of its own; words behind it may not.
    for (std::size_t i = pairs ? 0 : 2; i < words.size(); ++i) {
        if ((words[i].find('=') == std::string::npos) == pairs)
            return _("set: GROUP CHOICE and GROUP=CHOICE cannot be mixed");
    }
    if (!pairs) {
        if (words.size() != 2)
            return count_error(*req, words.size(), 2, 2);
        req->selections.push_back({words[0], words[1]});
        return "";
    }
    std::set<std::string> named;
    for (const std::string& w : words) {
        const std::size_t eq = w.find('=');
        selection s{w.substr(0, eq), w.substr(eq + 1)};
        if (!named.insert(s.group).second)
            return fill(_("%s: group '%s' named twice"), {"set", s.group});
        req->selections.push_back(s);
    }
    return "";
}

// The command's arguments, once its flags are out.
std::string read_arguments(const std::vector<std::string>& words, request* req)
{
    const std::string& c = req->command;
    if (c == "list" || c == "export" || c == "check")
        return count_error(*req, words.size(), 0, 0);
    if (c == "get") {
        if (words.size() == 1)
            req->group = words[0];
        return count_error(*req, words.size(), 1, 1);
    }
    if (c == "import") {
        req->input = words.empty() ? "-" : words[0];
        return count_error(*req, words.size(), 0, 1);
    }
    if (c == "reset" || c == "watch") {
        std::set<std::string> named;
        for (const std::string& w : words) {
            if (!named.insert(w).second)
                return fill(_("%s: group '%s' named twice"), {c, w});
        }
        req->groups = words;
        return "";
    }
    return read_set(words, req);
}

} // namespace

std::string read_command(std::vector<std::string> words, request* req)
{
    if (words.empty())
        return _("no command given");
    req->command = words.front();
    words.erase(words.begin());
    static const std::set<std::string> commands = {"list",   "get",   "export", "set",
                                                   "import", "reset", "check",  "watch"};
    if (commands.count(req->command) == 0)
        return fill(_("unknown command %s"), {req->command});
    if (!req->settings_file.empty() && req->command != "check")
        return _("--file goes with check only");
    // Behind "--" every word is an argument, even one that begins with '-'.
    const auto end_of_options = std::find(words.begin(), words.end(), "--");
    std::vector<std::string> arguments(end_of_options == words.end() ? end_of_options : end_of_options + 1,
                                       words.end());
    words.erase(end_of_options, words.end());
    if (req->command == "list" || req->command == "get" || req->command == "export"
        || req->command == "watch")
        req->json = take_flag(&words, "--json");
    if (req->command == "list")
        req->names = take_flag(&words, "--null");
    if (req->json && req->names)
        return _("--json and --null exclude each other");
    if (req->command == "set" || req->command == "import" || req->command == "reset")
        req->dry_run = take_flag(&words, "--dry-run");
    for (const std::string& w : words) {
        // A lone "-" is import's standard input, not an option.
        if (w.size() > 1 && w[0] == '-')
            return fill(_("unknown option %s for %s"), {w, req->command});
    }
    words.insert(words.end(), arguments.begin(), arguments.end());
    return read_arguments(words, req);
}
