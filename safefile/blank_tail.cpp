// The note that vouches for a file's blank tail: an extended attribute
// holding the file's inode, size and time of last write when the tail was
// left, and the tail's length. Any later write of the file changes its time
// of last write or its size, so a note that no longer matches is ignored.
#include "blank_tail.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <string>

namespace {

constexpr char note_name[] = "user.lumencrest.blank-tail";

// The note's text for a file with status st and a tail of length bytes.
std::string note_text(const struct stat& st, off_t length)
{
    char text[128];
    std::snprintf(text, sizeof text, "%" PRIuMAX " %" PRIdMAX " %" PRIdMAX ".%09ld %" PRIdMAX,
                  static_cast<uintmax_t>(st.st_ino), static_cast<intmax_t>(st.st_size),
                  static_cast<intmax_t>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec,
                  static_cast<intmax_t>(length));
    return text;
}

// Whether the length bytes of fd before its offset end are all line feeds.
bool line_feeds_before(int fd, off_t end, off_t length)
{
    char buffer[4096];
    for (off_t at = end - length; at < end;) {
        const std::size_t want = static_cast<std::size_t>(std::min<off_t>(end - at, sizeof buffer));
        const ssize_t got = pread(fd, buffer, want, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        for (ssize_t i = 0; i < got; ++i)
            if (buffer[i] != '\n')
                return false;
        at += got;
    }
    return true;
}

} // namespace

off_t noted_blank_tail(int fd, const struct stat& st)
{
    char text[128];
    const ssize_t got = fgetxattr(fd, note_name, text, sizeof text - 1);
    if (got <= 0)
        return 0;
    text[got] = '\0';
    intmax_t length = 0;
    if (std::sscanf(text, "%*s %*s %*s %" SCNdMAX, &length) != 1 || length <= 0 || length > st.st_size)
        return 0;
    return note_text(st, static_cast<off_t>(length)) == text ? static_cast<off_t>(length) : 0;
}

off_t carried_blank_tail(int fd, off_t length, off_t noted)
{
    return noted > 0 && noted <= length && line_feeds_before(fd, length, noted) ? noted : 0;
}

bool note_blank_tail(int fd, off_t length)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return false;
    const std::string text = note_text(st, length);
    return fsetxattr(fd, note_name, text.data(), text.size(), 0) == 0;
}

void drop_blank_tail_note(int fd)
{
    const int error = errno;
    fremovexattr(fd, note_name);
    errno = error;
}
