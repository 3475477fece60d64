// The header scanner: a file cut into the reader's pieces, and the header
// lines among them. A file is read through a buffer of a fixed size, so a
// line of any length costs no more memory than a short one.
#include "configfile/header.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

using std::string_view;

header_kind kind_of(string_view keyword)
{
    if (keyword == "groups")
        return header_kind::groups;
    if (keyword == "cat")
        return header_kind::cat;
    if (keyword == "set")
        return header_kind::set;
    if (keyword == "desc")
        return header_kind::desc;
    return keyword == "endheader" ? header_kind::endheader : header_kind::other;
}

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
    line->kind = kind_of(line->keyword);
    return true;
}

// Where the reader stands in a file: the number of the line its next piece
// comes from, and whether the header has ended.
struct piece_walk {
    long number = 1;
    bool ended = false;
};

// Takes the pieces at the front of data as the reader takes them: up to and
// with a line feed, at most HEADER_PIECE bytes. Before the end of the file a
// piece that may still grow is left for the next call. Returns the bytes taken.
std::size_t take_pieces(piece_walk* walk, string_view data, bool at_end, const header_visit& visit)
{
    std::size_t taken = 0;
    while (!walk->ended && taken < data.size()) {
        const string_view rest = data.substr(taken);
        const std::size_t reach = std::min(rest.size(), HEADER_PIECE);
        const char* feed = static_cast<const char*>(std::memchr(rest.data(), '\n', reach));
        if (feed == nullptr && reach < HEADER_PIECE && !at_end)
            break;
        const std::size_t size = feed != nullptr ? static_cast<std::size_t>(feed - rest.data()) : reach;
        header_line header{walk->number, {}, {}, header_kind::other};
        if (header_piece(rest.substr(0, size), &header)) {
            visit(header);
            walk->ended = header.kind == header_kind::endheader;
        }
        taken += feed != nullptr ? size + 1 : size;
        if (feed != nullptr || (at_end && taken == data.size()))
            ++walk->number;
    }
    return taken;
}

// Every piece of a file, read into a buffer of a fixed size whatever the
// length of its lines. read fills a buffer as read(2) does; false at an error.
template <typename Read> bool scan_file(Read read, const header_visit& visit)
{
    std::vector<char> buffer(1 << 16);
    std::size_t held = 0;
    piece_walk walk;
    while (!walk.ended) {
        const ssize_t got = read(buffer.data() + held, buffer.size() - held);
        if (got < 0)
            return false;
        held += static_cast<std::size_t>(got);
        const std::size_t taken = take_pieces(&walk, string_view(buffer.data(), held), got == 0, visit);
        if (got == 0)
            break;
        std::memmove(buffer.data(), buffer.data() + taken, held - taken);
        held -= taken;
    }
    return true;
}

} // namespace

bool read_in_pieces(std::size_t size)
{
    return size + 1 > HEADER_PIECE;
}

bool scan_header_line(long number, string_view line, const header_visit& visit)
{
    piece_walk walk{number, false};
    take_pieces(&walk, line, true, visit);
    return !walk.ended;
}

bool scan_header(int fd, const header_visit& visit)
{
    return scan_file(
        [fd](char* into, std::size_t size) {
            ssize_t got = 0;
            while ((got = ::read(fd, into, size)) < 0 && errno == EINTR) {
            }
            return got;
        },
        visit);
}

bool scan_header(std::FILE* stream, const header_visit& visit)
{
    return scan_file(
        [stream](char* into, std::size_t size) {
            const std::size_t got = std::fread(into, 1, size, stream);
            return got == 0 && std::ferror(stream) ? ssize_t(-1) : static_cast<ssize_t>(got);
        },
        visit);
}

void scan_header_text(string_view text, const header_visit& visit)
{
    piece_walk walk;
    take_pieces(&walk, text, true, visit);
}

bool held_rest(const header_line& line, std::string* rest)
{
    if (line.rest.find('\0') == string_view::npos) {
        rest->assign(line.rest);
        return true;
    }
    if (line.kind == header_kind::set || line.kind == header_kind::desc)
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
    if (line.kind == header_kind::groups) {
        while (next_word(&text, &word))
            s->declared.emplace(word);
    } else if (line.kind == header_kind::set && next_word(&text, &word)
               && s->declared.count(std::string(word)) != 0) {
        s->settings[std::string(word)] = std::string(text);
    }
}
