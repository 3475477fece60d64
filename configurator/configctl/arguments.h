// The words of configctl's command line behind the options.
#pragma once

#include <string>
#include <vector>

#include "commands.h"

// Fills the request's command and arguments from the command word and the
// words behind it; returns the usage error, empty when they fit.
std::string read_command(std::vector<std::string> words, request* req);
