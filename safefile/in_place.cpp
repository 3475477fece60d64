// Writing in place. The old contents stay whole until the commit, and the
// commit fails on a full disk before changing them; only a crash or SIGKILL
// during the commit's copy can leave a mix of old and new.
#include "in_place.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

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
    out.fd = memfd_create("safefile", MFD_CLOEXEC);
    return out.fd >= 0;
}

bool commit_in_place(safe_file& out)
{
    struct stat st;
    if (fstat(out.fd, &st) != 0)
        return false;
    const off_t length = st.st_size;
    if (length > 0 && fallocate(out.target_fd, FALLOC_FL_KEEP_SIZE, 0, length) != 0 && errno != EOPNOTSUPP
        && errno != ENOSYS)
        return false;
    signals_held held;
    if (!copy_from_start(out.fd, out.target_fd, length) || ftruncate(out.target_fd, length) != 0)
        return false;
    return fsync(out.target_fd) == 0 || errno == EINVAL;
}
