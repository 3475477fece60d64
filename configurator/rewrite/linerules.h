// The rules that rewrite one line of the configuration file during a pass:
// marker lines, end lines and the group's #set lines; every other line is copied.
#pragma once

#include <string>

#include "rewrite/rewrite.h"
#include "textwriter.h"

// Whether a block of the catagory is open, and in which form it is written.
enum class block_state { none, disabled, enabled };

struct pass_state {
    pass_mode mode;
    const char* catagory_name;
    const char* group_name;
    block_state block;       // the pass's form while a block of the catagory is open
    std::string saved;       // the line after chomp, before anything was cut
    std::string marker_copy; // the marker text without its closer, for output
};

// Writes the rewritten line, with one line feed, to out. The line is a
// NUL-terminated text of any length and is cut in place. Write errors are left
// in out for the caller to check.
void rewrite_line(pass_state* pass, char* line, text_writer* out);
