// The configurator's start sequence: setup file, window, settings model, main loop.
#include "start.h"

#include <cstring>

#include "settings/datadir.h"
#include "settings/model.h"
#include "settings/setupfile.h"
#include "window/window.h"

void Start(int* argc, char*** argv)
{
    LoadMainConfig();
    InitGraphics(argc, argv);
    LoadConfig();
    ShowMain(make_settings_files(origpath, CONFIG.config_file, CONFIG.temp_file, origconfig));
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
