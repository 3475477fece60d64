// Launch of the configurator: the search for the game's data directory among
// a fixed list of candidates, and the move into the player's own directory.
#include "launch/launch.h"
#include "i18n/i18n.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "settings/datadir.h"
#include "settings/filehandle.h"

namespace {

// Candidates built from the launch directory's text: they follow where the
// program was started from, not where it lives.
const char* const LAUNCH_SUFFIXES[] = {
    "", "/..", "/../data4.x", "/../../data4.x", "/data4.x", "/data", "/../data",
};

// Candidates taken as written: relative ones resolve against the base directory.
const char* const FIXED_CANDIDATES[] = {
    ".",
    "..",
    "../data4.x",
    "../../data4.x",
    "../data",
    "../../data",
    "../Resources",
    "../Resources/data",
    "/usr/share/local/lumencrest/data",
    "/usr/local/share/lumencrest/data",
    "/usr/local/lumencrest/data",
    "/usr/share/lumencrest/data",
    "/usr/local/games/lumencrest/data",
    "/usr/games/lumencrest/data",
    "/opt/share/lumencrest/data",
    "../Resources/data4.x",
    "/usr/share/local/lumencrest/data4.x",
    "/usr/local/share/lumencrest/data4.x",
    "/usr/local/lumencrest/data4.x",
    "/usr/share/lumencrest/data4.x",
    "/usr/local/games/lumencrest/data4.x",
    "/usr/games/lumencrest/data4.x",
    "/opt/share/lumencrest/data4.x",
};

// Cuts the program path right after its last '/' or '\'; without one it
// becomes empty. Tells whether a separator was found.
bool cut_to_directory(char* program_path)
{
    char* last = nullptr;
    for (char* p = program_path; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\')
            last = p;
    }
    if (last == nullptr) {
        program_path[0] = '\0';
        return false;
    }
    last[1] = '\0';
    return true;
}

bool can_read(const char* name)
{
    // Only a regular file counts: a FIFO or a device would block or never end.
    return static_cast<bool>(open_regular(name));
}

// Directory changes here are deliberately unchecked: a candidate that cannot
// be entered is looked for in the base directory instead.
void change_dir(const char* path)
{
    [[maybe_unused]] int rc = chdir(path);
}

bool search_data_dir(const std::vector<std::string>& candidates)
{
    const std::string base = origpath;
    for (const std::string& candidate : candidates) {
        change_dir(base.c_str());
        change_dir(candidate.c_str());
        if (!can_read("setup.config") || !can_read("Version.txt"))
            continue;
        fill_origpath();
        return true;
    }
    return false;
}

// The first word of Version.txt (here or one level up) names the per-user
// directory; leading whitespace or an empty file keeps the default.
std::string per_user_name()
{
    std::string name = ".lumencrest";
    stream_handle version = open_regular("Version.txt");
    if (!version)
        version = open_regular("../Version.txt");
    if (!version)
        return name;
    std::string word;
    int c;
    while ((c = std::fgetc(version.get())) != EOF && !std::isspace(static_cast<unsigned char>(c)))
        word += static_cast<char>(c);
    return word.empty() ? name : word;
}

// The home directory from the user database, else from HOME; null when neither knows.
const char* home_directory()
{
    const passwd* entry = getpwuid(getuid());
    if (entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return std::getenv("HOME");
}

} // namespace

bool FindDataDir(char* program_path)
{
    fill_origpath();
    if (cut_to_directory(program_path))
        change_dir(program_path);

    std::vector<std::string> candidates;
    for (const char* suffix : LAUNCH_SUFFIXES)
        candidates.push_back(std::string(origpath) + suffix);
    fill_origpath();
    candidates.insert(candidates.end(), std::begin(FIXED_CANDIDATES), std::end(FIXED_CANDIDATES));
    return search_data_dir(candidates);
}

void EnterUserDir()
{
    const char* home = home_directory();
    const std::string name = per_user_name();
    if (home != nullptr) {
        change_dir(home);
        change_dir(name.c_str());
    }
}

void Launch(char* program_path)
{
    if (FindDataDir(program_path)) {
        std::fputs(fill(_("Found data in %s\n"), {origpath}).c_str(), stdout);
        std::fflush(stdout);
    }
    EnterUserDir();
}
