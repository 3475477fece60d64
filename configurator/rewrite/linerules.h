// The rules that rewrite one line of the configuration file during a pass:
// marker lines, end lines and the group's #set lines; every other line is copied.
// A line is a string of bytes: a NUL byte is an ordinary byte of the word it
// stands in, and every byte of a copied line is written back.
#pragma once

#include <cstddef>

#include "configfile/linerules.h"
#include "rewrite/rewrite.h"
#include "textwriter.h"

// Whether a block of the catagory is open, and in which form it is written.
enum class block_state { none, disabled, enabled };

struct pass_state {
    pass_mode mode;
    const char* catagory_name;
    const char* group_name;
    block_state block; // the pass's form while a block of the catagory is open
};

// Writes the rewritten line, with one line feed, to out. The line is size
// bytes long and may hold NUL bytes. Write errors are left in out for the
// caller to check.
void rewrite_line(pass_state* pass, const char* line, std::size_t size, text_writer* out);
