// The configurator's start sequence: setup file, window, settings model, main
// loop; and how the program ends once the window is done.
#include "start.h"

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "configurator/wrappers.h"
#include "settings/setupfile.h"
#include "window/window.h"

namespace {

// Test settings from the environment: LC_WAIT_LIMIT (seconds, 10 otherwise)
// for the window's wait for another program writing the file, LC_FOLLOW_LOG
// for the file the window tells each look at the settings file.
window_options options_from_environment()
{
    window_options options;
    if (const char* set = std::getenv("LC_WAIT_LIMIT")) {
        // Read as written ("0.5"), whatever decimal sign the user's language has.
        const char* end = set + std::strlen(set);
        double seconds = -1;
        const std::from_chars_result read = std::from_chars(set, end, seconds);
        if (read.ec == std::errc() && read.ptr == end && end != set && seconds >= 0)
            options.wait_limit_seconds = seconds;
    }
    if (const char* log = std::getenv("LC_FOLLOW_LOG"))
        options.follow_log = log;
    return options;
}

// The exit buttons and a closed window end the program with status 0; the
// read-me button hands the process over to the pager, and where there is no
// pager to hand over to, leaving quietly is all that is left.
[[noreturn]] void end_with(const window_result& done)
{
    if (done.end == window_end::failed)
        end_program(done.message);
    if (done.end == window_end::readme)
        execlp("less", "less", "readme.txt", static_cast<char*>(nullptr));
    std::exit(0);
}

} // namespace

void Start(int* argc, char*** argv)
{
    LoadMainConfig();
    InitGraphics(argc, argv, CONFIG.program_name);
    LoadConfig();
    // The session is made once, now that the settings file is found.
    end_with(ShowMain(program_session(), options_from_environment()));
}

bool TakeDialogsOption(int* argc, char** argv)
{
    bool found = false;
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        if (std::strcmp(argv[i], "--dialogs") == 0)
            found = true;
        else
            argv[kept++] = argv[i];
    }
    if (*argc > 1) {
        argv[kept] = nullptr;
        *argc = kept;
    }
    return found;
}
