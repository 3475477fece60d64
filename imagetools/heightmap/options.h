// The heightmap command line: long options as getopt_long reads them, then
// the two operands INPUT and OUTPUT.
#pragma once

#include "heightmap/height_options.h"

#include <string>

enum class command_kind { run, help, version, usage_error };

struct tool_command {
    command_kind kind = command_kind::usage_error;
    height_options options;
    bool verbose = false; // tell each decision taken from the source
    std::string input, output;
    std::string error; // for usage_error: the problem, as usage_error tells it
};

// Every option and what it does, as --help prints it.
extern const char heightmap_usage[];

// Reads argv; getopt_long may reorder it.
tool_command ParseCommand(int argc, char** argv);
