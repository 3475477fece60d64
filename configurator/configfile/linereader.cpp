// Whole lines from a descriptor: one read-ahead buffer in which each line is
// cut out in place, grown only when a single line does not fit.
#include "configfile/linereader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr std::size_t READ_AHEAD = 1 << 17;

// Moves the unfinished line to the front and reads more behind it, growing the
// buffer when the line fills it. One byte always stays free for a terminator.
void fill(line_reader* r)
{
    if (r->start > 0) {
        std::memmove(r->buffer.data(), r->buffer.data() + r->start, r->end - r->start);
        r->end -= r->start;
        r->start = 0;
    }
    if (r->end + 1 >= r->buffer.size())
        r->buffer.resize(r->buffer.size() * 2);
    for (;;) {
        ssize_t got = ::read(r->fd, r->buffer.data() + r->end, r->buffer.size() - 1 - r->end);
        if (got > 0) {
            r->end += static_cast<std::size_t>(got);
            return;
        }
        if (got == 0) {
            r->at_eof = true;
            return;
        }
        if (errno != EINTR) {
            r->failed = true;
            return;
        }
    }
}

} // namespace

line_reader make_line_reader(int fd)
{
    line_reader r{fd, std::vector<char>(READ_AHEAD)};
    return r;
}

line_reader make_text_line_reader(const std::string& text)
{
    // One byte more than the text, for the terminator of a last line without a line feed.
    line_reader r{-1, std::vector<char>(text.size() + 1)};
    std::memcpy(r.buffer.data(), text.data(), text.size());
    r.end = text.size();
    r.at_eof = true;
    return r;
}

char* next_line(line_reader* r, std::size_t* size)
{
    std::size_t searched = r->start;
    for (;;) {
        char* data = r->buffer.data();
        void* feed = std::memchr(data + searched, '\n', r->end - searched);
        if (feed != nullptr) {
            char* line = data + r->start;
            *static_cast<char*>(feed) = '\0';
            *size = static_cast<std::size_t>(static_cast<char*>(feed) - line);
            r->start = static_cast<std::size_t>(static_cast<char*>(feed) - data) + 1;
            return line;
        }
        if (r->failed)
            return nullptr;
        if (r->at_eof) {
            if (r->start == r->end)
                return nullptr;
            char* line = data + r->start;
            data[r->end] = '\0';
            *size = r->end - r->start;
            r->start = r->end;
            return line;
        }
        // What is buffered has been searched; fill moves it to the front.
        searched = r->end - r->start;
        fill(r);
    }
}
