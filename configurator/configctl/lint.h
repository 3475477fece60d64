// The settings file checked for a modder's mistakes.
#pragma once

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

struct diagnostic {
    long line;
    bool error;              // else a warning
    const std::string* text; // kept in the report's texts: a large file repeats a few texts many times
};

struct lint_report {
    std::vector<diagnostic> found; // in line order
    std::deque<std::string> texts;
    bool read_failed = false; // a read error cut the file short
};

// Reads the settings file from the descriptor, streaming, and reports its problems.
void lint_settings(int fd, lint_report* report);

// "FILE:LINE: error: TEXT" or "FILE:LINE: warning: TEXT", one line each.
void print_diagnostics(std::FILE* out, const std::string& file, const lint_report& report);
