// The header of a settings file: its #groups, #cat, #set, #desc and
// #endheader lines, found by the reader's own rules in one place.
//
// The reader takes a file in pieces of at most HEADER_PIECE characters, each
// piece a line of its own. A piece is a header line when its examined text
// (the piece itself, or behind the five characters of a leading "<!-- ")
// begins with one '#' and not with "##". The keyword runs from behind the '#'
// to the first blank; the rest is everything behind that blank, without the
// line end and trailing blanks. Lines after #endheader are never read.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "configfile/lines.h"

// Characters the reader takes at a time: a line of 1022 characters and its
// line feed come whole, a longer one in pieces.
constexpr std::size_t HEADER_PIECE = 1023;

// The keywords the reader acts on; any other keyword is passed over.
enum class header_kind { groups, cat, set, desc, endheader, other };

struct header_line {
    long number;              // of the file's line, from 1; the pieces of a long line share it
    std::string_view keyword; // as written, maybe empty
    std::string_view rest;    // the words behind the keyword, maybe empty
    header_kind kind;         // by the keyword, compared exactly and case-sensitively
};

using header_visit = std::function<void(const header_line&)>;

// Whether a line of size characters (without its line feed) reaches the
// reader in more than one piece.
bool read_in_pieces(std::size_t size);

// Hands visit each header line among the pieces of one line of the file (size
// bytes, without its line feed; NUL bytes are bytes of their words). False
// once the line held #endheader: the header has ended.
bool scan_header_line(long number, std::string_view line, const header_visit& visit);

// Every header line of a whole file, up to and with #endheader. The forms on
// a descriptor and a stream return false when a read error cut the file short.
bool scan_header(int fd, const header_visit& visit);
bool scan_header(std::FILE* stream, const header_visit& visit);
void scan_header_text(std::string_view text, const header_visit& visit);

// The rest of a header line as the settings model can hold it, in C strings:
// a word with a NUL byte in it is one name, but none the model can hold, so it
// is left out of the words. False when the line gives the model nothing: a
// #set or #desc line with a NUL byte names nothing the model knows.
bool held_rest(const header_line& line, std::string* rest);

// The group's settings as the reader takes them from #set lines: a line
// counts only after a #groups line declared its group, the last one wins, and
// the value is all behind the group word.
struct header_settings {
    std::set<std::string> declared;
    std::map<std::string, std::string> settings; // group name to value
};

void take_setting(header_settings* s, const header_line& line);
