// The commands of configctl. They find the files as the window does, read
// the settings with the window's own reader and switch choices with the
// window's own switch; problems end the command with status 1 and one line
// on standard error.
#include "commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "settings/datadir.h"
#include "settings/fatal.h"
#include "settings/filehandle.h"
#include "launch/launch.h"
#include "lint.h"
#include "listing.h"
#include "settings/model.h"
#include "settings/setupfile.h"
#include "rewrite/switchchoice.h"
#include "rewrite/writers_lock.h"
#include "settings/lines.h"
#include "unidiff.h"

namespace {

// A problem with the request or the files: one line on standard error.
int fail(const std::string& message)
{
    std::fprintf(stderr, "configctl: %s\n", message.c_str());
    return 1;
}

// Every byte of the text to standard output, NUL bytes included.
void put_out(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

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
    if (open_here_or_in_data_dir(name, "r", &in_data_dir))
        return path_of(name, in_data_dir);
    if (errno == NOT_REGULAR_FILE) {
        *problem = path_of(name, in_data_dir) + " is not a regular file";
        return "";
    }
    const std::string here = current_dir();
    *problem = "cannot read " + std::string(name) + " in " + here;
    if (here != origpath)
        *problem += " nor in " + std::string(origpath);
    return "";
}

// "cannot read PATH: REASON", or "PATH is not a regular file".
int unreadable(const std::string& path, int reason)
{
    if (reason == NOT_REGULAR_FILE)
        return fail(path + " is not a regular file");
    return fail("cannot read " + path + ": " + reason_text(reason));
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
            return fail("cannot enter data directory " + req.data_dir + ": " + std::strerror(errno));
        fill_origpath();
    }
    EnterUserDir();
    if (req.verbose)
        std::fprintf(stderr, "configctl: data directory %s, per-user directory %s\n", origpath,
                     current_dir().c_str());
    return 0;
}

// Reads setup.config and finds the settings file; *path receives its path.
int find_settings(const request& req, std::string* path)
{
    std::string problem;
    if (locate("setup.config", &problem).empty())
        return fail(problem);
    LoadMainConfig();
    *path = locate(CONFIG.config_file, &problem);
    if (path->empty())
        return fail(problem);
    if (req.verbose)
        std::fprintf(stderr, "configctl: settings file %s\n", path->c_str());
    return 0;
}

int check(const std::string& path)
{
    FileHandle file = open_regular(path);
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
    return fail(path + " has " + std::to_string(errors) + (errors == 1 ? " error" : " errors"));
}

int read_whole(const std::string& path, std::string* text)
{
    FileHandle f = open_regular(path);
    if (!f)
        return unreadable(path, errno);
    char buffer[1 << 16];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f.get())) > 0)
        text->append(buffer, got);
    if (std::ferror(f.get()))
        return unreadable(path, errno);
    return 0;
}

// The group and choice of the request in the model; 0 when both are there.
int find_choice(const request& req, const std::string& path, catagory** choice)
{
    if (GetGroupStruct(req.group.c_str()) == nullptr)
        return fail("no group '" + req.group + "' in " + path);
    *choice = GetGroupChoice(req.group.c_str(), req.choice.c_str());
    if (*choice == nullptr)
        return fail("no choice '" + req.choice + "' in group '" + req.group + "' of " + path);
    return 0;
}

int dry_run(const request& req, const std::string& path)
{
    LoadConfig();
    catagory* choice = nullptr;
    if (int status = find_choice(req, path, &choice))
        return status;
    std::string text;
    if (int status = read_whole(path, &text))
        return status;
    switch_request sw = request_for(choice);
    bool unchanged = false;
    const std::string result = switched_text(text, sw, &unchanged);
    if (!unchanged && result != text)
        put_out(unified_diff(text, result, CONFIG.config_file));
    return 0;
}

// Waits for the writers' lock as --wait allows, saying so after a second.
int lock_for_set(const request& req, const std::string& path, writers_lock* held)
{
    const lock_attempt got = lock_writers_waiting(path, req.wait_seconds, held, [&path] {
        std::fprintf(stderr, "configctl: waiting for another program writing %s\n", path.c_str());
    });
    if (got.status == lock_status::busy)
        return fail(path + " is still being written by another program; nothing changed");
    if (got.status == lock_status::failed)
        return fail("cannot lock " + got.lock_path + ": " + got.reason);
    return 0;
}

// The whole switch under the lock: the header is read only once it is held,
// so another writer's switch is never half seen.
int set(const request& req, const std::string& path)
{
    if (req.dry_run)
        return dry_run(req, path);
    writers_lock held;
    if (int status = lock_for_set(req, path, &held))
        return status;
    LoadConfig();
    catagory* choice = nullptr;
    if (int status = find_choice(req, path, &choice))
        return status;
    switch_request sw = request_for(choice);
    sw.settings_path = path;
    const switch_result done = switch_locked(sw, held);
    if (done.status == switch_status::failed) {
        std::fprintf(stderr, "configctl: %s", done.message.c_str());
        return 1;
    }
    if (done.status == switch_status::unchanged && req.verbose)
        std::fprintf(stderr, "configctl: %s is already the choice of %s; nothing written\n", choice->name,
                     choice->group);
    if (GetGroupStruct(choice->group) != nullptr)
        GetGroupStruct(choice->group)->setting = NewString(choice->name);
    return 0;
}

int get(const request& req, const std::string& path)
{
    const group* g = GetGroupStruct(req.group.c_str());
    if (g == nullptr)
        return fail("no group '" + req.group + "' in " + path);
    if (g->setting != nullptr && GetGroupChoice(g->name, g->setting) != nullptr)
        std::printf("%s\n", g->setting);
    return 0;
}

} // namespace

int run_request(const request& req, const std::string& program_path)
{
    FATAL_EXIT = {"configctl: ", 1, nullptr, true};
    if (!req.settings_file.empty())
        return check(req.settings_file);
    if (int status = find_directories(req, program_path))
        return status;
    std::string path;
    if (int status = find_settings(req, &path))
        return status;
    if (req.command == "check")
        return check(path);
    if (req.command == "set")
        return set(req, path);
    LoadConfig();
    if (req.command == "list")
        put_out(req.json ? list_json() : list_table());
    else
        return get(req, path);
    return 0;
}
