// Helpers that cut a text line of the settings file in place: words, line
// ends and XML comments. They only write NULs into the caller's buffer and
// return pointers into it; they never allocate and never fail. The same cuts
// on byte strings, where a NUL byte is one more byte of its word, are at the
// end.
#pragma once

#include <cstddef>
#include <string_view>

// Cuts the line at its first blank; returns the text behind it, the empty text
// at the end when there is no blank, or null for an empty line.
char* next_parm(char* line);

// Strips trailing line feeds, carriage returns and blanks.
void chomp(char* line);

// Cuts the line where "<!" opens a comment; returns the text five characters
// behind the '<', or the empty text at the end when there is no opener.
char* xml_pre_chomp_comment(char* line);

// The first character of the marker text that xml_pre_chomp_comment would
// give for this chomped line of length n, without cutting it: behind the
// first "<!" that the helper accepts (at the start, or where three more
// characters follow it), or the line's own first character when there is no
// opener or nothing behind it. NUL when the marker text is empty. The
// rewriter asks it of every line, to copy most of them without cutting.
char marker_start(const char* line, std::size_t n);

// Cuts a comment's text at its closer "-->" and one blank before it; returns
// the text behind the closer, or the empty text at the end when there is none.
char* xml_chomp_comment(char* text);

// chomp on a byte string: without its trailing line feeds, carriage returns
// and blanks.
inline std::string_view chomped(std::string_view text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.remove_suffix(1);
    return text;
}

// next_parm on a byte string: cuts the first word off text at its first
// blank. Two blanks in a row give an empty word, a tab separates nothing.
// False when text is empty (no words left).
inline bool next_word(std::string_view* text, std::string_view* word)
{
    if (text->empty())
        return false;
    const std::size_t blank = text->find(' ');
    *word = text->substr(0, blank);
    *text = blank == std::string_view::npos ? text->substr(text->size()) : text->substr(blank + 1);
    return true;
}
