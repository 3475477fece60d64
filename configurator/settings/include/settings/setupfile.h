// The configurator's program description, read from setup.config.
#pragma once

#include <cstdint>
#include <string>

#include "settings/read_result.h"

struct mainconfig {
    char* program_name;   // shown in the window title
    char* config_file;    // the game's XML configuration file
    char* temp_file;      // scratch file used while the configuration file is rewritten
    std::int32_t columns; // group columns per row of the window
};

// The configurator's own; the configurator's LoadMainConfig fills it.
extern mainconfig CONFIG;

// Takes one diagnostic line of the setup file, with its line feed.
using setup_warning_sink = void (*)(const std::string& line);

// Fills *config from setup.config (working directory first, then data_dir).
// Reports every problem that has a default through say (null: on stderr as
// it is); fails when the file cannot be read or names no configuration file.
read_result read_setup_config(const std::string& data_dir, mainconfig* config,
                              setup_warning_sink say = nullptr);
