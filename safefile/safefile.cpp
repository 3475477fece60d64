// Replacing a file safely: a staging file in the directory that holds the
// target the kernel located takes the target's group, permission bits, access
// control list and owner where it may, reaches the disk and is renamed over
// the target. Every call is checked;
// every failure removes the staging file and leaves the target as it was.
#include "safefile/safefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "in_place.h"
#include "locate.h"
#include "staging.h"
#include "target_status.h"

namespace {

// Closes fd keeping errno.
void close_keeping_errno(int fd)
{
    int error = errno;
    if (fd >= 0)
        close(fd);
    errno = error;
}

// The already open descriptor fd, for writing where it stands.
bool open_descriptor(int fd, safe_file& out)
{
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0)
        return false;
    if ((flags & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;
        return false;
    }
    out.fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    out.mode = safe_mode::descriptor;
    return out.fd >= 0;
}

// A staging file in out.dir_fd: nameless where the file system allows it.
int open_staging(safe_file& out)
{
    int fd = open_nameless(out.dir_fd);
    if (fd < 0 && errno == EOPNOTSUPP)
        fd = open_named(out.dir_fd, out.staging);
    return fd;
}

void release(safe_file& out)
{
    close_keeping_errno(out.fd);
    close_keeping_errno(out.dir_fd);
    close_keeping_errno(out.target_fd);
    out.fd = out.dir_fd = out.target_fd = -1;
    out.staging.clear();
}

// The directory for the *at calls, opened anew for reading where it may be
// read; one that may be written and entered but not read still serves for
// them (through its O_PATH descriptor), only not for the sync.
int open_directory(fd_holder& dir)
{
    int fd = openat(dir.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 ? fd : dir.release();
}

// In a sticky directory only the owner of a file or of the directory may
// rename over it, so another user's file there is written in place.
bool rename_refused(int dir_fd, const struct stat& target)
{
    struct stat dir;
    uid_t me = geteuid();
    return me != 0 && fstat(dir_fd, &dir) == 0 && (dir.st_mode & S_ISVTX) != 0 && target.st_uid != me
           && dir.st_uid != me;
}

bool open_replacement(located& at, safe_file& out)
{
    const struct stat* existing = at.file.fd >= 0 ? &at.st : nullptr;
    out.dir_fd = open_directory(at.dir);
    if (out.dir_fd < 0)
        return false;
    if (existing != nullptr && rename_refused(out.dir_fd, *existing)) {
        release(out);
        return open_in_place(at, out);
    }
    out.name = at.name;
    out.mode = safe_mode::replace;
    sweep_abandoned(out.dir_fd);
    out.fd = open_staging(out);
    if (out.fd < 0) {
        // No new file may be made here: an existing target is written where it is.
        bool write_in_place = existing != nullptr && (errno == EACCES || errno == EPERM);
        safe_discard(out);
        return write_in_place && open_in_place(at, out);
    }
    status_kept kept =
        take_target_status(out.fd, existing != nullptr ? target_name(at) : std::string(), existing);
    if (kept == status_kept::all)
        return true;
    safe_discard(out);
    return kept == status_kept::not_group && open_in_place(at, out);
}

} // namespace

bool safe_open(const std::string& path, safe_file& out, shorter_end end)
{
    out = safe_file{};
    out.end = end;
    located at;
    if (!locate(path, at))
        return false;
    if (at.descriptor >= 0)
        return open_descriptor(at.descriptor, out);
    if (at.file.fd >= 0 && faccessat(AT_FDCWD, target_name(at).c_str(), W_OK, AT_EACCESS) != 0)
        return false;
    // Devices, pipes and directories cannot be replaced by a new file, nor
    // can a file with no name left.
    if (at.file.fd >= 0 && at.dir.fd < 0)
        return open_in_place(at, out);
    return open_replacement(at, out);
}

namespace {

bool commit_replacement(safe_file& out)
{
    if (fsync(out.fd) != 0)
        return false;
    if (out.staging.empty() && !name_nameless(out.fd, out.dir_fd, out.staging))
        return false;
    if (renameat(out.dir_fd, out.staging.c_str(), out.dir_fd, out.name.c_str()) != 0) {
        remove_staging(out.dir_fd, out.staging);
        return false;
    }
    forget_staging(out.staging);
    out.staging.clear();
    // The rename reaches the disk with the directory; a directory opened
    // only for its path cannot be synced, nor can some file systems' ones.
    return fsync(out.dir_fd) == 0 || errno == EBADF || errno == EINVAL;
}

} // namespace

bool safe_commit(safe_file& out)
{
    bool done = true;
    if (out.mode == safe_mode::replace)
        done = commit_replacement(out);
    else if (out.target_fd >= 0)
        done = commit_in_place(out);
    if (!done) {
        safe_discard(out);
        return false;
    }
    for (int* fd : {&out.target_fd, &out.fd}) {
        int closing = *fd;
        *fd = -1;
        if (closing >= 0 && close(closing) != 0)
            done = false;
    }
    release(out);
    return done;
}

void safe_discard(safe_file& out)
{
    if (out.mode == safe_mode::replace && !out.staging.empty())
        remove_staging(out.dir_fd, out.staging);
    release(out);
}
