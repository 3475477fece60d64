// configctl: lists, reads, switches and checks the game's settings from a
// terminal. This file reads the command line; commands.cpp does the work.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/signals.h"
#include "cli/stdstreams.h"
#include "cli/version.h"
#include "arguments.h"
#include "commands.h"
#include "terminal_text.h"

namespace {

const char USAGE[] =
    "Usage: configctl [OPTIONS] COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  list [--json]                        every group with its choices; * marks the current one\n"
    "  list --null                          the names for shell completion, each ended by a NUL byte\n"
    "  get GROUP [--json]                   the group's current choice\n"
    "  export [--json]                      every group's current choice, one GROUP CHOICE line each\n"
    "  set GROUP CHOICE [--dry-run]         switch the group to the choice, as a click in the window does\n"
    "  set GROUP=CHOICE... [--dry-run]      switch several groups at once, in one write\n"
    "  import [FILE|-] [--dry-run]          switch to the choices that export printed, in one write\n"
    "  reset [GROUP...] [--dry-run]         back to the choices the game's own settings file sets\n"
    "  check                                report mistakes in the settings file\n"
    "  watch [GROUP...] [--json]            print each change of the groups' current choices as export does\n"
    "\n"
    "Options:\n"
    "  --data DIR       use DIR as the data directory instead of searching for it\n"
    "  --file SETTINGS  check this settings file (with check only)\n"
    "  --wait SECONDS   how long a change waits for another program writing the file (10; 0: not at all)\n"
    "  --verbose        say on standard error which files are used\n"
    "  --json           print JSON\n"
    "  --dry-run        print what would change as a unified diff; write nothing\n"
    "  --help           print this help\n"
    "  --version        print the version\n"
    "  --               end of the options: a word behind it may begin with '-'\n";

int usage_error(const std::string& message)
{
    write_shown(stderr, "configctl: " + message + "\n" + USAGE);
    return 2;
}

// The value of --wait: a number of seconds, not negative.
bool read_seconds(const std::string& text, double* seconds)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos || *end != '\0'
        || !std::isfinite(value))
        return false;
    *seconds = value;
    return true;
}

// Reads the options in front of the command; returns the index of the command, or -1.
int read_options(int argc, char** argv, request* req, std::string* problem)
{
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const std::string option = argv[i];
        if (option == "--")
            return i + 1;
        if (option == "--verbose") {
            req->verbose = true;
            continue;
        }
        if (option == "--wait") {
            if (i + 1 >= argc || !read_seconds(argv[i + 1], &req->wait_seconds)) {
                *problem = "--wait needs a number of seconds";
                return -1;
            }
            ++i;
            continue;
        }
        if (option != "--data" && option != "--file") {
            *problem = "unknown option " + option;
            return -1;
        }
        if (i + 1 >= argc || argv[i + 1][0] == '\0') {
            *problem = option + " needs a value";
            return -1;
        }
        std::string& value = option == "--data" ? req->data_dir : req->settings_file;
        if (!value.empty()) {
            *problem = option + " given twice";
            return -1;
        }
        value = argv[++i];
    }
    if (!req->data_dir.empty() && !req->settings_file.empty()) {
        *problem = "--data and --file exclude each other";
        return -1;
    }
    return i;
}

int run(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return print_version("configctl");
    request req;
    std::string problem;
    const int command = read_options(argc, argv, &req, &problem);
    if (command < 0)
        return usage_error(problem);
    problem = read_command(std::vector<std::string>(argv + command, argv + argc), &req);
    if (!problem.empty())
        return usage_error(problem);
    return run_request(req, argc > 0 && argv[0] != nullptr ? argv[0] : "");
}

} // namespace

int main(int argc, char** argv)
{
    open_missing_std_fds();
    ignore_file_size_signal();
    const int status = run(argc, argv);
    // Output that never reached its file is a failure, whatever the command made of it.
    const int output = close_stdout("configctl");
    return status != 0 ? status : output;
}
