// The configurator's start sequence: setup file, window, settings model, main loop.
#include "start.h"

#include "model.h"
#include "setupfile.h"
#include "window.h"

void Start(int* argc, char*** argv)
{
    LoadMainConfig();
    InitGraphics(argc, argv);
    LoadConfig();
    ShowMain();
}
