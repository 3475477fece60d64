// Replacing a file safely: a staging file in the target's directory takes the
// target's permission bits, owner and group, reaches the disk and is renamed
// over the target. Every call is checked; every failure removes the staging
// file and leaves the target as it was.
#include "safefile/safefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "descriptor_name.h"
#include "staging.h"

namespace {

// Closes fd keeping errno.
void close_keeping_errno(int fd)
{
    int error = errno;
    if (fd >= 0)
        close(fd);
    errno = error;
}

mode_t current_umask()
{
    mode_t mask = umask(0);
    umask(mask);
    return mask;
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

bool open_in_place(const std::string& target, safe_file& out)
{
    out.fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    out.mode = safe_mode::in_place;
    return out.fd >= 0;
}

// Gives the staging file the target's owner and group (the file is new, so
// they are the process's) and its permission bits. False with errno EPERM when
// the owner or group cannot be given, which calls for writing in place.
bool take_target_status(int fd, const struct stat* target)
{
    if (target == nullptr)
        return fchmod(fd, 0666 & ~current_umask()) == 0;
    struct stat now;
    if (fstat(fd, &now) != 0)
        return false;
    if ((now.st_uid != target->st_uid || now.st_gid != target->st_gid)
        && fchown(fd, target->st_uid, target->st_gid) != 0)
        return false;
    // After the owner, since a change of owner clears set-id bits.
    return fchmod(fd, target->st_mode & 07777) == 0;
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
    out.fd = out.dir_fd = -1;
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

bool open_replacement(const std::string& target, const struct stat* existing, safe_file& out)
{
    out.dir_fd = open_directory(directory_of(target));
    if (out.dir_fd < 0)
        return false;
    out.name = base_of(target);
    out.mode = safe_mode::replace;
    sweep_abandoned(out.dir_fd);
    out.fd = open_staging(out);
    if (out.fd >= 0 && take_target_status(out.fd, existing))
        return true;
    // No new file may be made here, or it cannot be the target's owner's or
    // group's: the target is written where it is.
    bool write_in_place = errno == EACCES || errno == EPERM;
    safe_discard(out);
    if (write_in_place)
        return open_in_place(target, out);
    return false;
}

} // namespace

bool safe_open(const std::string& path, safe_file& out)
{
    out = safe_file{};
    int named = named_descriptor(path);
    if (named >= 0)
        return open_descriptor(named, out);
    std::string target;
    if (!resolve_links(path, target))
        return false;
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
    bool done;
    if (out.mode == safe_mode::replace) {
        done = commit_replacement(out);
        if (!done)
            safe_discard(out);
    } else {
        done = true;
    }
    if (out.fd >= 0) {
        int fd = out.fd;
        out.fd = -1;
        if (close(fd) != 0 && done)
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
