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

#include "blank_tail.h"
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

// A staging file in out.dir_fd: nameless where it can be named later.
int open_staging(safe_file& out)
{
    return open_staging_in(out.dir_fd, out.staging);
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
int open_directory(const fd_holder& dir)
{
    int fd = openat(dir.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 ? fd : fcntl(dir.fd, F_DUPFD_CLOEXEC, 0);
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

// The kernel's rule for an existing target: it is opened by its name, with
// O_CREAT as a shell's redirection opens it, before it is replaced; in a
// sticky directory fs.protected_regular and fs.protected_fifos then refuse
// another user's file as they would refuse the redirection.
bool may_write_over(const located& at)
{
    fd_holder check(reopen(at, O_WRONLY));
    return check.fd >= 0;
}

bool open_replacement(located& at, safe_file& out)
{
    const struct stat* existing = at.file.fd >= 0 ? &at.st : nullptr;
    if (existing != nullptr && !may_write_over(at))
        return false;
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

file_id id_of(const struct stat& st)
{
    return file_id{st.st_dev, st.st_ino, true};
}

bool is(const file_id& a, const file_id& b)
{
    return a.known == b.known && (!a.known || (a.dev == b.dev && a.ino == b.ino));
}

// One try at opening: false with EAGAIN where the name changed hands
// meanwhile.
bool open_located(const std::string& path, safe_file& out)
{
    located at;
    if (!locate(path, at, out.seam))
        return false;
    if (at.descriptor >= 0)
        return open_descriptor(at.descriptor, out);
    if (at.file.fd >= 0)
        out.target = id_of(at.st);
    if (out.expected.known && !is(out.target, out.expected)) {
        out.changed = true;
        errno = ESTALE;
        return false;
    }
    if (at.file.fd >= 0 && faccessat(AT_FDCWD, target_name(at).c_str(), W_OK, AT_EACCESS) != 0)
        return false;
    // Devices, pipes and directories cannot be replaced by a new file, nor
    // can a file with no name.
    if (at.file.fd >= 0 && (at.dir.fd < 0 || !S_ISREG(at.st.st_mode)))
        return open_in_place(at, out);
    return open_replacement(at, out);
}

constexpr int open_tries = 8;

} // namespace

bool safe_open(const std::string& path, safe_file& out, shorter_end end)
{
    safe_request request;
    request.end = end;
    return safe_open(path, out, request);
}

bool safe_open(const std::string& path, safe_file& out, const safe_request& request)
{
    for (int tries = 0; tries < open_tries; ++tries) {
        out = safe_file{};
        out.end = request.end;
        out.expected = request.expected;
        out.seam = request.seam;
        if (open_located(path, out))
            return true;
        int error = errno;
        bool changed = out.changed;
        safe_discard(out);
        out.changed = changed;
        errno = error;
        if (error != EAGAIN)
            return false;
    }
    return false;
}

namespace {

// Whether the file at name in dir_fd is the expected one.
bool holds(int dir_fd, const std::string& name, const file_id& expected)
{
    struct stat st;
    return fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && is(id_of(st), expected);
}

// The new file takes the name of the expected file: the two are exchanged,
// and the file that came out must be the expected one, else they are
// exchanged back. Where the file system cannot exchange, the name is checked
// just before the rename.
bool exchange_expected(safe_file& out)
{
    const char* staging = out.staging.c_str();
    const char* name = out.name.c_str();
    if (renameat2(out.dir_fd, staging, out.dir_fd, name, RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return false;
        if (!holds(out.dir_fd, out.name, out.expected)) {
            out.changed = true;
            errno = ESTALE;
            return false;
        }
        return renameat(out.dir_fd, staging, out.dir_fd, name) == 0;
    }
    if (holds(out.dir_fd, out.staging, out.expected)) {
        unlinkat(out.dir_fd, staging, 0);
        return true;
    }
    // Somebody else's file came out: it goes back under its name, and the
    // new file, back under the staging name, is removed by the caller.
    if (renameat2(out.dir_fd, staging, out.dir_fd, name, RENAME_EXCHANGE) != 0) {
        // Neither can be undone: the other file keeps the staging name.
        forget_staging(out.staging);
        out.staging.clear();
        return false;
    }
    out.changed = true;
    errno = ESTALE;
    return false;
}

// A text made from a file written in place carries that file's noted blank
// tail at its end: the new file goes without it.
bool drop_carried_tail(safe_file& out)
{
    if (out.end != shorter_end::blanks || !out.target.known)
        return true;
    const int old =
        openat(out.dir_fd, out.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (old < 0)
        return true;
    struct stat st, staged;
    off_t tail = 0;
    if (fstat(old, &st) == 0 && S_ISREG(st.st_mode) && is(id_of(st), out.target)
        && fstat(out.fd, &staged) == 0)
        tail = carried_blank_tail(out.fd, staged.st_size, noted_blank_tail(old, st));
    close_keeping_errno(old);
    return tail == 0 || ftruncate(out.fd, staged.st_size - tail) == 0;
}

bool commit_replacement(safe_file& out)
{
    if (!drop_carried_tail(out) || fsync(out.fd) != 0)
        return false;
    if (out.staging.empty() && !name_nameless(out.fd, out.dir_fd, out.staging))
        return false;
    if (out.seam)
        out.seam(safe_step::before_replace);
    bool replaced = out.expected.known
                        ? exchange_expected(out)
                        : renameat(out.dir_fd, out.staging.c_str(), out.dir_fd, out.name.c_str()) == 0;
    if (!replaced) {
        if (!out.staging.empty())
            remove_staging(out.dir_fd, out.staging);
        return false;
    }
    forget_staging(out.staging);
    out.staging.clear();
    // The rename reaches the disk with the directory; a directory opened
    // only for its path cannot be synced, nor can some file systems' ones.
    return fsync(out.dir_fd) == 0 || errno == EBADF || errno == EINVAL;
}

// In place, the expected file must still have the name before the write,
// and after it: a file renamed over it meanwhile leaves the text in a file
// that nobody reads, and the switch is told so.
bool commit_expected_in_place(safe_file& out)
{
    if (out.seam)
        out.seam(safe_step::before_replace);
    const bool checked = out.expected.known && out.dir_fd >= 0;
    if (checked && !holds(out.dir_fd, out.name, out.expected)) {
        out.changed = true;
        errno = ESTALE;
        return false;
    }
    if (!commit_in_place(out))
        return false;
    if (checked && !holds(out.dir_fd, out.name, out.expected)) {
        out.changed = true;
        errno = ESTALE;
        return false;
    }
    return true;
}

} // namespace

bool safe_commit(safe_file& out)
{
    if (out.seam)
        out.seam(safe_step::staged);
    bool done = true;
    if (out.mode == safe_mode::replace)
        done = commit_replacement(out);
    else if (out.target_fd >= 0)
        done = commit_expected_in_place(out);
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
