// configctl: lists, reads, switches and checks the game's settings from a
// terminal. This file hands the command line to options.cpp and
// arguments.cpp; commands.cpp does the work.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/signals.h"
#include "cli/stdstreams.h"
#include "cli/usage.h"
#include "cli/version.h"
#include "i18n/i18n.h"
#include "arguments.h"
#include "commands.h"
#include "options.h"
#include "terminal_text.h"

namespace {

int run(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(_(configctl_usage), stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return print_version("configctl");
    request req;
    std::string problem;
    const int command = read_options(argc, argv, &req, &problem);
    if (command < 0)
        return usage_error("configctl", problem, _(configctl_usage), write_shown);
    problem = read_command(std::vector<std::string>(argv + command, argv + argc), &req);
    if (!problem.empty())
        return usage_error("configctl", problem, _(configctl_usage), write_shown);
    return run_request(req, argc > 0 && argv[0] != nullptr ? argv[0] : "");
}

} // namespace

int main(int argc, char** argv)
{
    open_missing_std_fds();
    ignore_file_size_signal();
    use_translations(translations_dir());
    const int status = run(argc, argv);
    // Output that never reached its file is a failure, whatever the command made of it.
    const int output = close_stdout("configctl");
    return status != 0 ? status : output;
}
