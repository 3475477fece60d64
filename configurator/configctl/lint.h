// The settings file checked for a modder's mistakes.
#pragma once

#include <string>
#include <vector>

struct diagnostic {
    long line;
    bool error; // else a warning
    std::string text;
};

// Reads the settings file from the descriptor, streaming, and returns its
// problems in line order. *read_failed tells whether a read error cut it short.
std::vector<diagnostic> lint_settings(int fd, bool* read_failed);

// "FILE:LINE: error: TEXT" or "FILE:LINE: warning: TEXT", one line each.
std::string format_diagnostics(const std::string& file, const std::vector<diagnostic>& found);
