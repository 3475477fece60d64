// Buffered output for a pass: small pieces are gathered and written in large
// blocks; the first failed write stops all further writing.
#include "textwriter.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Text collects in the writer's buffer until a piece does not fit; put_beyond_buffer then empties
// the buffer and either restarts it with that piece or passes a piece as large as the buffer
// straight on. Callers must finish with flush, since nothing else sends out the remainder.
constexpr std::size_t WRITE_BUFFER = 1 << 17;

} // namespace

bool write_all(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        // One write may take only part of the data, so the loop resumes at the first byte not yet
        // taken.
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

text_writer make_text_writer(int fd)
{
    text_writer w{fd, std::vector<char>(WRITE_BUFFER)};
    return w;
}

text_writer make_memory_writer(std::string* text)
{
    text_writer w = make_text_writer(-1);
    w.memory = text;
    return w;
}

bool flush(text_writer* w)
{
    if (w->memory != nullptr)
        w->memory->append(w->buffer.data(), w->used);
    else if (!w->failed && w->used > 0)
        w->failed = !write_all(w->fd, w->buffer.data(), w->used);
    // Cleared after a failure too, so later pieces still find room and are dropped.
    w->used = 0;
    return !w->failed;
}

void put_beyond_buffer(text_writer* w, const char* data, std::size_t size)
{
    if (!flush(w))
        return;
    if (size >= w->buffer.size() && w->memory != nullptr) {
        w->memory->append(data, size);
        return;
    }
    if (size >= w->buffer.size()) {
        w->failed = !write_all(w->fd, data, size);
        return;
    }
    std::memcpy(w->buffer.data(), data, size);
    w->used = size;
}
