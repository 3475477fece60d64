// The configurator's program description, read from setup.config.
#pragma once

#include <cstdint>

struct mainconfig {
    char* program_name;   // shown in the window title
    char* config_file;    // the game's XML configuration file
    char* temp_file;      // scratch file used while the configuration file is rewritten
    std::int32_t columns; // group columns per row of the window
};

extern mainconfig CONFIG;

// Fills CONFIG from setup.config (working directory first, then the data
// directory). Reports every problem on stderr; ends the process when the file
// cannot be read or names no configuration file.
void LoadMainConfig();
