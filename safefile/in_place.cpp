// Writing in place. The old contents stay whole until the commit, and the
// commit fails on a full disk before changing them; only a crash or SIGKILL
// during the commit's copy can leave a mix of old and new. A text that
// readers may parse meanwhile goes in with one write, line feeds covering
// the old contents' tail, and the file is not cut where a note can tell the
// next write about that tail: a cut inside a page zeroes the rest of the
// page, and a reader that took the old length would copy those zeroes.
#include "in_place.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "blank_tail.h"

namespace {

// Holds back the signals that end a process politely while it lives.
struct signals_held {
    sigset_t before;
    signals_held()
    {
        sigset_t held;
        sigemptyset(&held);
        for (int signo : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&held, signo);
        pthread_sigmask(SIG_BLOCK, &held, &before);
    }
    ~signals_held()
    {
        int error = errno;
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        errno = error;
    }
    signals_held(const signals_held&) = delete;
    signals_held& operator=(const signals_held&) = delete;
};

// Copies length bytes from the start of in to the start of out.
bool copy_from_start(int in, int out, off_t length)
{
    std::vector<char> buffer(std::size_t{1} << 20);
    off_t done = 0;
    while (done < length) {
        ssize_t got = pread(in, buffer.data(), buffer.size(), done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got == 0)
                errno = EIO;
            return false;
        }
        for (ssize_t put = 0; put < got;) {
            ssize_t n = pwrite(out, buffer.data() + put, static_cast<std::size_t>(got - put), done + put);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            put += n;
        }
        done += got;
    }
    return true;
}

// Empty lines: line feeds, which a text made from the file keeps as they
// are, so that the next write finds its noted tail again.
void add_blank_lines(std::string& text, std::size_t count)
{
    text.append(count, '\n');
}

// Writes all of text at offset in out.
bool write_at(int out, const std::string& text, off_t offset)
{
    for (std::size_t put = 0; put < text.size();) {
        ssize_t n = pwrite(out, text.data() + put, text.size() - put, offset + static_cast<off_t>(put));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        put += static_cast<std::size_t>(n);
    }
    return true;
}

// The whole buffer in, and after it blank lines up to old_length, put at the
// start of out with one write, so that nothing of the old contents shows
// past the new text before the cut. A longer text first gets its room as
// blank lines after the old contents, which reach the disk before the text
// goes in: a reader who read the old text whole and reads on to its end then
// meets blanks, not the new text's tail, unless it stalls for the whole sync.
bool write_with_blank_tail(int in, int out, off_t length, off_t old_length)
{
    std::string text(static_cast<std::size_t>(length), '\0');
    for (std::size_t done = 0; done < text.size();) {
        ssize_t got = pread(in, &text[done], text.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    if (length > old_length) {
        std::string room;
        add_blank_lines(room, static_cast<std::size_t>(length - old_length));
        if (!write_at(out, room, old_length) || (fdatasync(out) != 0 && errno != EINVAL)) {
            // The old text as it was, without the room.
            int error = errno;
            [[maybe_unused]] int ignored = ftruncate(out, old_length);
            errno = error;
            return false;
        }
    }
    if (old_length > length)
        add_blank_lines(text, static_cast<std::size_t>(old_length - length));
    return write_at(out, text, 0);
}

} // namespace

bool open_in_place(const located& target, safe_file& out)
{
    out.mode = safe_mode::in_place;
    int fd = reopen(target, O_WRONLY | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        out.fd = fd;
        return true;
    }
    out.target_fd = fd;
    // The name and its directory, to check at the commit that the name
    // still leads to the file written.
    if (target.dir.fd >= 0) {
        out.name = target.name;
        out.dir_fd = fcntl(target.dir.fd, F_DUPFD_CLOEXEC, 0);
        if (out.dir_fd < 0)
            return false;
    }
    out.fd = memfd_create("safefile", MFD_CLOEXEC);
    return out.fd >= 0;
}

// After a shorter text went in with its blank tail: the tail is noted and
// stays, or, where the file system keeps no notes, the file is cut.
bool end_shorter_text(int target, off_t length, off_t old_length)
{
    if (length < old_length && (fdatasync(target) == 0 || errno == EINVAL)
        && note_blank_tail(target, old_length - length))
        return true;
    drop_blank_tail_note(target);
    return ftruncate(target, length) == 0;
}

bool commit_in_place(safe_file& out)
{
    struct stat st, old;
    if (fstat(out.fd, &st) != 0 || fstat(out.target_fd, &old) != 0)
        return false;
    off_t length = st.st_size;
    const bool blanks = out.end == shorter_end::blanks;
    // The blank tail left by the last write came over into the new text.
    if (blanks)
        length -= carried_blank_tail(out.fd, length, noted_blank_tail(out.target_fd, old));
    if (length > 0 && fallocate(out.target_fd, FALLOC_FL_KEEP_SIZE, 0, length) != 0 && errno != EOPNOTSUPP
        && errno != ENOSYS)
        return false;
    signals_held held;
    bool written = blanks ? write_with_blank_tail(out.fd, out.target_fd, length, old.st_size)
                          : copy_from_start(out.fd, out.target_fd, length);
    if (!written
        || !(blanks ? end_shorter_text(out.target_fd, length, old.st_size)
                    : ftruncate(out.target_fd, length) == 0))
        return false;
    return fsync(out.target_fd) == 0 || errno == EINVAL;
}
