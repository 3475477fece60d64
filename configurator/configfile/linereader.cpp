// Whole lines from a descriptor or a stream: one read-ahead buffer in which
// each line is cut out in place, grown only when a single line does not fit.
#include "configfile/linereader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr std::size_t READ_AHEAD = 1 << 17;

// Reads from the stream; like read, 0 at its end and -1 at an error.
ssize_t read_stream(std::FILE* stream, char* into, std::size_t size)
{
    const std::size_t got = std::fread(into, 1, size, stream);
    if (got > 0)
        return static_cast<ssize_t>(got);
    return std::ferror(stream) ? -1 : 0;
}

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
        char* into = r->buffer.data() + r->end;
        const std::size_t room = r->buffer.size() - 1 - r->end;
        ssize_t got = r->stream != nullptr ? read_stream(r->stream, into, room) : ::read(r->fd, into, room);
        if (got > 0) {
            r->end += static_cast<std::size_t>(got);
            return;
        }
        if (got == 0) {
            r->at_eof = true;
            return;
        }
        if (r->stream != nullptr || errno != EINTR) {
            r->failed = true;
            return;
        }
    }
}

} // namespace

line_reader make_line_reader(int fd)
{
    line_reader r{fd, nullptr, std::vector<char>(READ_AHEAD)};
    return r;
}

line_reader make_stream_line_reader(std::FILE* stream)
{
    line_reader r{-1, stream, std::vector<char>(READ_AHEAD)};
    return r;
}

line_reader make_text_line_reader(const std::string& text)
{
    // One byte more than the text, for the terminator of a last line without a line feed.
    line_reader r{-1, nullptr, std::vector<char>(text.size() + 1)};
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
