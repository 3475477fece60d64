// The temporary file, made anew on every switch: an unnamed file in its
// directory that is written whole and then linked in under the name, so no
// half-written temporary file and no stray name is ever left by a kill.
#include "tempfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "safefile/safefile.h"
#include "fd_guard.h"
#include "textwriter.h"

namespace {

mode_t default_mode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Takes the name for the unnamed file fd: whatever has the name is removed
// and the new file linked in; another program doing the same may get in
// between, so it is tried again.
bool link_in(int fd, const std::string& path)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int tries = 0; tries < 100; ++tries) {
        if (unlink(path.c_str()) != 0 && errno != ENOENT)
            return false;
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// A new file without a name in the directory; -1 where none can be made.
int unnamed_file(const std::string& path)
{
    const int fd = open(directory_of(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0 && fchmod(fd, default_mode()) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The fallback where no new file can take the name: a regular file of the
// user's own at the name, emptied and written again; never through a link.
// Another user's file there (the name could not be had for want of rights:
// cause is the errno of that) is left as it is: nothing reads it back, and
// the settings text is not for its owner. Otherwise the failure's own reason
// is given.
temp_result write_in_place(const std::string& path, const std::string& text, int cause)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return {temp_status::failed, cause};
    if (st.st_uid != geteuid() && (cause == EACCES || cause == EPERM))
        return {temp_status::left, 0};
    if (!S_ISREG(st.st_mode))
        return {temp_status::failed, cause};
    fd_guard out(open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC));
    if (out.fd < 0)
        return {temp_status::failed, errno};
    if (!write_all(out.fd, text.data(), text.size()))
        return {temp_status::failed, errno};
    return {temp_status::written, 0};
}

} // namespace

temp_result write_temp_file(const std::string& path, const std::string& text)
{
    fd_guard out(unnamed_file(path));
    if (out.fd < 0)
        return write_in_place(path, text, errno);
    if (!write_all(out.fd, text.data(), text.size()))
        return {temp_status::failed, errno};
    // A name that cannot be taken over (another user's file in a sticky
    // directory) may still be written, or else left.
    if (link_in(out.fd, path))
        return {temp_status::written, 0};
    return write_in_place(path, text, errno);
}
