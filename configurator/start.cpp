// The configurator's start sequence: setup file, window, settings model, main loop.
#include "start.h"

#include "setupfile.h"

void Start(int*, char***)
{
    LoadMainConfig();
}
