// reset: the player's copy of the settings back to the choices that the
// game's own settings file (the one in the data directory) sets, by the #set
// lines of its header. The game's file is only read, never copied.
#include <cerrno>
#include <map>
#include <set>

#include "changes.h"
#include "i18n/i18n.h"
#include "configfile/header.h"
#include "report.h"
#include "safefile/safefile.h"
#include "settings/filehandle.h"

namespace {

// The settings the header of the file at path gives, as the header reader
// takes them: a #set line counts after its group's declaration, the last one
// wins, and the value is all behind the group word.
int shipped_settings(const std::string& path, std::map<std::string, std::string>* settings)
{
    stream_handle file = open_regular(path);
    if (!file)
        return unreadable(path, errno);
    header_settings found;
    const bool read =
        scan_header(file.get(), [&found](const header_line& line) { take_setting(&found, line); });
    *settings = std::move(found.settings);
    if (!read)
        return unreadable(path, errno);
    return 0;
}

// The selection that brings the group back to the game's setting; false,
// after a warning, when the game's file sets none of its choices.
bool shipped_selection(const settings_model& model, const std::string& group,
                       const std::map<std::string, std::string>& shipped, const std::string& game_file,
                       selection* s)
{
    const auto it = shipped.find(group);
    if (it == shipped.end()) {
        warn(fill(_("%s sets no choice of group '%s'; left as it is"), {game_file, group}));
        return false;
    }
    if (it->second != "none" && find_choice(model, group, it->second) == nullptr) {
        warn(fill(_("%s sets '%s', which is no choice of group '%s'; left as it is"),
                  {game_file, it->second, group}));
        return false;
    }
    *s = {group, it->second == "none" ? std::string() : it->second};
    return true;
}

} // namespace

int reset_command(const request& req, const settings_files& files)
{
    const std::string& path = files.settings_path;
    const std::string game_file = files.data_dir + "/" + files.settings_name;
    if (same_file(path, game_file))
        return fail(fill(_("nothing to reset: %s is the game's own file"), {path}));
    std::map<std::string, std::string> shipped;
    if (int status = shipped_settings(game_file, &shipped))
        return status;
    return change_settings(req, files,
                           [&](const std::string& text, const settings_model& model, std::string* result) {
                               std::vector<std::string> groups = req.groups;
                               std::set<std::string> seen; // a group declared twice is reset once
                               for (const model_group& g : model.groups) {
                                   if (req.groups.empty() && seen.insert(g.name).second)
                                       groups.push_back(g.name);
                               }
                               std::vector<std::string> problems;
                               for (const std::string& name : groups) {
                                   if (find_group(model, name) == nullptr)
                                       problems.push_back(fill(_("no group '%s' in %s"), {name, path}));
                               }
                               if (!problems.empty())
                                   return problems;
                               std::vector<selection> wanted;
                               selection s;
                               for (const std::string& name : groups) {
                                   if (shipped_selection(model, name, shipped, game_file, &s))
                                       wanted.push_back(s);
                               }
                               *result = apply_selections(text, model, wanted);
                               return problems;
                           });
}
