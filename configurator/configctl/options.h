// configctl's options in front of its command, and its usage text.
#pragma once

#include <string>

#include "commands.h"

extern const char configctl_usage[];

// Reads the options in front of the command into the request (--data,
// --file, --wait, --verbose; "--" ends them); returns the index of the
// command, or -1 with the usage error in *problem.
int read_options(int argc, char** argv, request* req, std::string* problem);
