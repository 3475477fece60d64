// The configurator's start sequence: setup file, window, settings model, main loop.
#include "start.h"

#include <cstring>

#include "configurator/wrappers.h"
#include "settings/setupfile.h"
#include "window/window.h"

void Start(int* argc, char*** argv)
{
    LoadMainConfig();
    InitGraphics(argc, argv, CONFIG.program_name);
    LoadConfig();
    // The session is made once, now that the settings file is found.
    const std::string failure = ShowMain(program_session());
    if (!failure.empty())
        end_program(failure);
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
