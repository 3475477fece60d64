// What a line of the settings file is, by the first word of its marker text:
// a marker line, an end line, a #set line or a line that is copied, and the
// names a marker line gives. A line is a string of bytes: a NUL byte is an
// ordinary byte of the word it stands in.
#pragma once

#include <cstddef>
#include <string_view>

#include "configfile/lines.h"

// What a line is to the rewriter, by the first word of its marker text.
enum class line_rule {
    plain,  // its marker text cannot begin with '#': copied as it is
    copy,   // a header line, a "##" note or the like: copied
    end,    // "#end"
    set,    // "#set"
    marker, // any other word that begins with '#'
};

// The pieces of a line, as the line helpers would cut it, as views into the
// line; only saved is set for a plain line.
struct line_parts {
    std::string_view saved;      // the line after chomp
    std::string_view prefix;     // in front of the comment opener
    std::string_view marker;     // the marker text without its closer, all its words
    std::string_view first_word; // of the marker text
    std::string_view further;    // the words behind the first one (empty when none)
    std::string_view suffix;     // behind the comment closer
    bool opened = false;         // the marker text stands behind a comment opener
    bool closed = false;         // and the comment closes on the line
};

// Takes the line (without its line feed, size bytes) apart. Nothing is cut:
// the pieces are views into line.
line_rule split_line(const char* line, std::size_t size, line_parts* parts);

// Walks the names a marker line gives: its first word without the '#', then
// the further words up to the first one that begins with '<'. Two blanks in a
// row give an empty name. Stops when visit returns false; tells whether the
// walk went to the end.
template <typename Visit> bool walk_names(std::string_view first_word, std::string_view further, Visit visit)
{
    if (!visit(first_word.substr(1)))
        return false;
    std::string_view name;
    while (!further.empty() && further[0] != '<' && next_word(&further, &name)) {
        if (!visit(name))
            return false;
    }
    return true;
}
