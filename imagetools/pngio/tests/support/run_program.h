// Runs a program as a child process and collects what it printed.
#pragma once

#include <string>
#include <vector>

struct run_result {
    int status = -1;  // exit status, or 128 + signal number when killed
    std::string out;
    std::string err;
};

// Runs args[0] with the given arguments. file_size_limit, when not
// negative, caps the size of files the child may write (RLIMIT_FSIZE), so
// writes fail even for root.
run_result run_program(const std::vector<std::string>& args, long file_size_limit = -1);
