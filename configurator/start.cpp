// The configurator's start sequence: setup file, window, settings model, main loop.
#include "start.h"

#include "settings/model.h"
#include "settings/setupfile.h"
#include "window/window.h"

void Start(int* argc, char*** argv)
{
    LoadMainConfig();
    InitGraphics(argc, argv);
    LoadConfig();
    ShowMain();
}
