// The rules that rewrite one line of the configuration file during a pass:
// marker lines, end lines and the group's #set lines; every other line is copied.
#pragma once

#include <cstddef>
#include <string>

#include "lines.h"
#include "textwriter.h"

// What a line is to the rewriter, by the first word of its marker text.
enum class line_rule {
    plain,  // its marker text cannot begin with '#': copied as it is
    copy,   // a header line, a "##" note or the like: copied
    end,    // "#end"
    set,    // "#set"
    marker, // any other word that begins with '#'
};

// The pieces of a line that split_line cut apart; only length is set for a plain line.
struct line_parts {
    std::size_t length; // of the line after chomp
    const char* prefix; // in front of the comment opener
    char* first_word;   // of the marker text
    char* further;      // the words behind the first one, or null
    const char* suffix; // behind the comment closer
    bool opened;        // the marker text stands behind a comment opener
    bool closed;        // and the comment closes on the line
};

// Chomps the line (without its line feed) and cuts it into its pieces. Unless
// null, saved receives the chomped line and marker_copy the marker text
// without its closer, both taken before the cutting that follows.
line_rule split_line(char* line, line_parts* parts, std::string* saved, std::string* marker_copy);

// Walks the names a marker line gives: its first word without the '#', then
// the further words up to the first one that begins with '<'. Two blanks in a
// row give an empty name. Stops when visit returns false; tells whether the
// walk went to the end. Cuts further in place.
template <typename Visit> bool walk_names(const char* first_word, char* further, Visit visit)
{
    if (!visit(first_word + 1))
        return false;
    for (char* word = further; word != nullptr && word[0] != '<';) {
        char* rest = next_parm(word);
        if (rest == nullptr)
            break;
        if (!visit(static_cast<const char*>(word)))
            return false;
        word = rest;
    }
    return true;
}

struct pass_state {
    int mode; // 1 disables the catagory's blocks, 2 enables them
    const char* catagory_name;
    const char* group_name;
    int block;               // 0, or mode while a block of the catagory is open
    std::string saved;       // the line after chomp, before anything was cut
    std::string marker_copy; // the marker text without its closer, for output
};

// Writes the rewritten line, with one line feed, to out. The line is a
// NUL-terminated text of any length and is cut in place. Write errors are left
// in out for the caller to check.
void rewrite_line(pass_state* pass, char* line, text_writer* out);
