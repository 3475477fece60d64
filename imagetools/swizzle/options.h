// The swizzle command line: long options as getopt_long reads them, all
// before INPUT (a pattern may begin with '-'), then INPUT OUTPUT PATTERN.
#pragma once

#include <string>

#include "pngio/row_filters.h"

enum class command_kind { run, help, version, usage_error };

struct swizzle_command {
    command_kind kind = command_kind::usage_error;
    std::string input, output, pattern;
    row_filter filter = row_filter::none;
    std::string error; // for usage_error: the problem, as usage_error tells it
};

// Every option and what it does, as --help prints it.
extern const char swizzle_usage[];

// Reads argv. An operand after the pattern is a usage error, so that a slip
// in a batch (a.png b.png outdir/ rgba) writes nothing.
swizzle_command ParseCommand(int argc, char** argv);
