// The header scanner: a file's lines cut into the reader's pieces, and the
// header lines among them.
#include "configfile/header.h"

#include <algorithm>
#include <cstring>

#include "configfile/linereader.h"

namespace {

using std::string_view;

// One piece of a line, as the reader sees it: its examined text; false when
// the piece is no header line. A piece that begins with '<' is examined
// behind its first five characters, which the reader passes over unseen, but
// a NUL byte among them ends the piece for the reader before its examined
// text begins.
bool header_piece(string_view piece, header_line* line)
{
    if (!piece.empty() && piece[0] == '<') {
        if (piece.size() <= 5 || std::memchr(piece.data(), '\0', 5) != nullptr)
            return false;
        piece.remove_prefix(5);
    }
    if (piece.empty() || piece[0] != '#' || (piece.size() > 1 && piece[1] == '#'))
        return false;
    string_view text = chomped(piece.substr(1));
    next_word(&text, &line->keyword);
    line->rest = text;
    return true;
}

bool scan_lines(line_reader* reader, const header_visit& visit)
{
    long number = 0;
    std::size_t size = 0;
    while (const char* line = next_line(reader, &size)) {
        if (!scan_header_line(++number, string_view(line, size), visit))
            break;
    }
    return !reader->failed;
}

} // namespace

bool read_in_pieces(std::size_t size)
{
    return size + 1 > HEADER_PIECE;
}

bool scan_header_line(long number, string_view line, const header_visit& visit)
{
    // The pieces of the line and its line feed; the feed alone, or a last
    // piece that holds nothing else, is no header line.
    for (std::size_t at = 0; at < line.size(); at += HEADER_PIECE) {
        header_line header{number, {}, {}};
        if (!header_piece(line.substr(at, HEADER_PIECE), &header))
            continue;
        visit(header);
        if (header.keyword == "endheader")
            return false;
    }
    return true;
}

bool scan_header(int fd, const header_visit& visit)
{
    line_reader reader = make_line_reader(fd);
    return scan_lines(&reader, visit);
}

bool scan_header(std::FILE* stream, const header_visit& visit)
{
    line_reader reader = make_stream_line_reader(stream);
    return scan_lines(&reader, visit);
}

void scan_header_text(string_view text, const header_visit& visit)
{
    long number = 0;
    while (!text.empty()) {
        const std::size_t feed = text.find('\n');
        if (!scan_header_line(++number, text.substr(0, feed), visit) || feed == string_view::npos)
            return;
        text.remove_prefix(feed + 1);
    }
}

bool held_rest(const header_line& line, std::string* rest)
{
    if (line.rest.find('\0') == string_view::npos) {
        rest->assign(line.rest);
        return true;
    }
    if (line.keyword == "set" || line.keyword == "desc")
        return false;
    // The words that hold no NUL, each behind a blank as on the line; the
    // line ends that were behind a word left out are stripped anew.
    rest->clear();
    string_view text = line.rest, word;
    bool first = true;
    while (next_word(&text, &word)) {
        if (word.find('\0') == string_view::npos) {
            rest->append(first ? "" : " ").append(word);
            first = false;
        }
    }
    rest->assign(chomped(*rest));
    return true;
}

void take_setting(header_settings* s, const header_line& line)
{
    std::string rest;
    if (!held_rest(line, &rest))
        return;
    string_view text = rest, word;
    if (line.keyword == "groups") {
        while (next_word(&text, &word))
            s->declared.emplace(word);
    } else if (line.keyword == "set" && next_word(&text, &word)
               && s->declared.count(std::string(word)) != 0) {
        s->settings[std::string(word)] = std::string(text);
    }
}
