// The commands of configctl. They find the files as the window does, build
// the files value once, and read the settings with the window's own reader;
// changes.cpp switches choices with the window's own passes. Problems end
// the command with status 1 and one line on standard error.
#include "commands.h"
#include "i18n/i18n.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "changes.h"
#include "importfile.h"
#include "launch/launch.h"
#include "lint.h"
#include "listing.h"
#include "report.h"
#include "selections.h"
#include "settings/datadir.h"
#include "settings/filehandle.h"
#include "settings/read_result.h"
#include "settings/settings_files.h"
#include "settings/setupfile.h"
#include "watch.h"

namespace {

std::string current_dir()
{
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr && errno == ERANGE)
        buffer.resize(buffer.size() * 2);
    return buffer.data();
}

// The path a file of the game has when looked for as the window does: the
// per-user directory first, then the data directory.
std::string path_of(const char* name, bool in_data_dir)
{
    if (in_data_dir)
        return mangle_config(name);
    return name[0] == '/' ? name : current_dir() + "/" + name;
}

// The file's path, or the problem (in *problem) when it is in neither
// directory or is no regular file.
std::string locate(const char* name, std::string* problem)
{
    bool in_data_dir = false;
    if (open_here_or_in_data_dir(origpath, name, "r", &in_data_dir))
        return path_of(name, in_data_dir);
    if (errno == NOT_REGULAR_FILE) {
        *problem = fill(_("%s is not a regular file"), {path_of(name, in_data_dir)});
        return "";
    }
    const std::string here = current_dir();
    *problem = fill(_("cannot read %s in %s"), {name, here});
    if (here != origpath)
        *problem = fill(_("cannot read %s in %s nor in %s"), {name, here, origpath});
    return "";
}

// Finds the data directory and enters the per-user directory, as the window
// does, or takes the data directory named by --data.
int find_directories(const request& req, const std::string& program_path)
{
    if (req.data_dir.empty()) {
        std::vector<char> path(program_path.begin(), program_path.end());
        path.push_back('\0');
        FindDataDir(path.data());
    } else {
        if (::chdir(req.data_dir.c_str()) != 0)
            return fail(fill(_("cannot enter data directory %s: %s"), {req.data_dir, std::strerror(errno)}));
        fill_origpath();
    }
    EnterUserDir();
    if (req.verbose)
        note(fill(_("data directory %s, per-user directory %s"), {origpath, current_dir()}));
    return 0;
}

// setup.config's values for one run: heap copies, freed when the run ends.
struct setup_values {
    setup_values() = default;
    setup_values(const setup_values&) = delete;
    setup_values& operator=(const setup_values&) = delete;
    ~setup_values()
    {
        std::free(config.program_name);
        std::free(config.config_file);
        std::free(config.temp_file);
    }
    mainconfig config{};
};

// Reads setup.config into *config and finds the settings file; *path
// receives its path.
int find_settings(const request& req, mainconfig* config, std::string* path)
{
    std::string problem;
    if (locate("setup.config", &problem).empty())
        return fail(problem);
    if (int status = fail_unless_read(read_setup_config(origpath, config, setup_warning)))
        return status;
    *path = locate(config->config_file, &problem);
    if (path->empty())
        return fail(problem);
    if (req.verbose)
        note(fill(_("settings file %s"), {*path}));
    return 0;
}

int check_command(const std::string& path)
{
    stream_handle file = open_regular(path);
    if (!file)
        return unreadable(path, errno);
    lint_report report;
    lint_settings(fileno(file.get()), &report);
    const int read_errno = errno;
    if (report.read_failed)
        return unreadable(path, read_errno);
    print_diagnostics(stdout, path, report);
    long errors = 0;
    for (const diagnostic& d : report.found)
        errors += d.error ? 1 : 0;
    if (errors == 0)
        return 0;
    return fail(fill(P_("%s has %s error", "%s has %s errors", errors), {path, std::to_string(errors)}));
}

// The model and the current choices as list, get and export show them:
// from one read of the settings file, as a switch would take them.
int read_current(const settings_files& files, settings_model* model, std::vector<selection>* current)
{
    std::string text;
    if (int status = read_whole(files.settings_path, &text))
        return status;
    *model = read_model(text);
    *current = current_selections(text, *model);
    return 0;
}

int get_command(const request& req, const std::string& path, const settings_model& model,
                const std::vector<selection>& current)
{
    for (const selection& s : current) {
        if (s.group != req.group)
            continue;
        if (req.json)
            put_out(group_json(model, s));
        else if (!s.choice.empty())
            put_shown(s.choice + "\n");
        return 0;
    }
    return fail(fill(_("no group '%s' in %s"), {req.group, path}));
}

// list, get or export.
int show_command(const request& req, const settings_files& files)
{
    settings_model model;
    std::vector<selection> current;
    if (int status = read_current(files, &model, &current))
        return status;
    if (req.command == "get")
        return get_command(req, files.settings_path, model, current);
    if (req.command == "list" && req.names)
        put_out(list_names(model));
    else if (req.command == "list" && req.json)
        put_out(list_json(model, current));
    else if (req.command == "list")
        put_shown(list_table(model, current));
    else
        put_out(req.json ? export_json(each_group_once(current)) : selections_text(each_group_once(current)));
    return 0;
}

int run_command(const request& req, const std::string& program_path)
{
    if (!req.settings_file.empty())
        return check_command(req.settings_file);
    std::string input;
    if (req.command == "import") {
        if (int status = read_import_input(req.input, &input))
            return status;
    }
    if (int status = find_directories(req, program_path))
        return status;
    setup_values setup;
    std::string path;
    if (int status = find_settings(req, &setup.config, &path))
        return status;
    if (req.command == "check")
        return check_command(path);
    const settings_files files = files_at(path, origpath, setup.config.config_file, setup.config.temp_file);
    if (req.command == "set")
        return set_command(req, files);
    if (req.command == "import")
        return import_command(req, files, input);
    if (req.command == "reset")
        return reset_command(req, files);
    if (req.command == "watch")
        return watch_command(req, files);
    return show_command(req, files);
}

} // namespace

int run_request(const request& req, const std::string& program_path)
{
    try {
        return run_command(req, program_path);
    } catch (const memory_exhausted& e) {
        std::string message = e.message;
        message.pop_back();
        return fail(message);
    }
}
