// Replacing a file safely: a staging file in the target's directory takes the
// target's group, permission bits, access control list and owner where it may,
// reaches the disk and is renamed over the target. Every call is checked;
// every failure removes the staging file and leaves the target as it was.
#include "safefile/safefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "in_place.h"
#include "path_walk.h"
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

// The directory for the *at calls; one that may be written and entered but not
// read still serves for them, only not for the sync.
int open_directory(const std::string& dir)
{
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES)
        fd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd;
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

bool open_replacement(const std::string& target, const struct stat* existing, safe_file& out)
{
    out.dir_fd = open_directory(directory_of(target));
    if (out.dir_fd < 0)
        return false;
    if (existing != nullptr && rename_refused(out.dir_fd, *existing)) {
        release(out);
        return open_in_place(target, out);
    }
    out.name = base_of(target);
    out.mode = safe_mode::replace;
    sweep_abandoned(out.dir_fd);
    out.fd = open_staging(out);
    if (out.fd < 0) {
        // No new file may be made here: an existing target is written where it is.
        bool write_in_place = existing != nullptr && (errno == EACCES || errno == EPERM);
        safe_discard(out);
        return write_in_place && open_in_place(target, out);
    }
    status_kept kept = take_target_status(out.fd, target, existing);
    if (kept == status_kept::all)
        return true;
    safe_discard(out);
    return kept == status_kept::not_group && open_in_place(target, out);
}

} // namespace

bool safe_open(const std::string& path, safe_file& out)
{
    out = safe_file{};
    walked_name walked;
    if (!walk_name(path, true, walked))
        return false;
    if (walked.descriptor >= 0)
        return open_descriptor(walked.descriptor, out);
    const std::string& target = walked.path;
    struct stat st;
    bool exists = stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        return false;
    if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return false;
    // Devices, pipes and directories cannot be replaced by a new file.
    if (exists && !S_ISREG(st.st_mode))
        return open_in_place(target, out);
    return open_replacement(target, exists ? &st : nullptr, out);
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
