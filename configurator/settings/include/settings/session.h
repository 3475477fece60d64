// What one run of a program works with, made once where it starts and handed
// down as a value: the settings files, setup.config's values and the model
// of the settings file's header.
#pragma once

#include <string>

#include "settings/settings_files.h"
#include "settings/settings_model.h"

struct session {
    settings_files files;
    std::string program_name;      // setup.config's program_name
    bool has_program_name = false; // false when setup.config names none
    int columns = 0;               // group columns per row of the window
    settings_model model;          // as the settings file declared it when read
};
