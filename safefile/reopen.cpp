// Opening a located target anew, by its name in its directory as a shell's
// redirection opens it, and naming it for calls that take names.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "locate.h"
#include "safefile/safefile.h"

std::string target_name(const located& at)
{
    std::string name = fd_name(at.file.fd);
    return access(name.c_str(), F_OK) == 0 || at.path.empty() ? name : at.path;
}

namespace {

// Removes again the file that an open with O_CREAT made under name in
// dir_fd when the located file had gone: an empty file of this user's, with
// no permission bits (the mode it was made with), still under that name.
void remove_if_made(int dir_fd, const std::string& name, const struct stat& opened)
{
    struct stat named;
    if (opened.st_uid == geteuid() && S_ISREG(opened.st_mode) && opened.st_size == 0
        && (opened.st_mode & 07777) == 0 && opened.st_nlink == 1
        && fstatat(dir_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && same_file(named, opened))
        unlinkat(dir_fd, name.c_str(), 0);
}

} // namespace

int reopen(const located& at, int flags)
{
    if (at.dir.fd >= 0) {
        // O_NOFOLLOW: the name is the file's own; a link put there since is
        // a changed name, to be located again under the kernel's rules.
        fd_holder opened(
            openat(at.dir.fd, at.name.c_str(), flags | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0));
        if (opened.fd < 0) {
            if (errno == ELOOP)
                errno = EAGAIN;
            return -1;
        }
        struct stat st;
        if (fstat(opened.fd, &st) != 0)
            return -1;
        if (!same_file(st, at.st)) {
            remove_if_made(at.dir.fd, at.name, st);
            errno = EAGAIN;
            return -1;
        }
        return opened.release();
    }
    int fd = open(fd_name(at.file.fd).c_str(), flags | O_CLOEXEC);
    if (fd >= 0 || errno != ENOENT || at.path.empty())
        return fd;
    // Without /proc: the real name, which must still be the located file.
    fd_holder opened(open(at.path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (opened.fd >= 0 && (fstat(opened.fd, &st) != 0 || !same_file(st, at.st))) {
        errno = EAGAIN;
        return -1;
    }
    return opened.release();
}
