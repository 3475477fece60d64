// Runs a program as a child process and collects what it printed.
#pragma once

#include <string>
#include <vector>

struct run_result {
    int status = -1; // exit status, or 128 + signal number when killed
    std::string out;
    std::string err;
};

// Resource limits for the child; a negative value leaves the limit alone.
struct run_limits {
    long file_size = -1; // RLIMIT_FSIZE: writes past it fail, even for root
    long data = -1;      // RLIMIT_DATA: larger heap allocations fail
};

// Runs args[0] with the given arguments under the given limits.
run_result run_program(const std::vector<std::string>& args, const run_limits& limits = {});
