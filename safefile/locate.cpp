// Locating a write's target through the kernel. The kernel opens the name
// only for its path (O_PATH: no device is woken, nothing is truncated), and
// /proc/self/fd tells which file it reached; the directory is then opened by
// that real name and must still hold the same file under it. A name that
// keeps changing while this runs is located again a few times.
#include "locate.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "path_walk.h"
#include "safefile/safefile.h"

fd_holder::~fd_holder()
{
    reset(-1);
}

int fd_holder::release()
{
    int released = fd;
    fd = -1;
    return released;
}

void fd_holder::reset(int opened)
{
    if (fd >= 0) {
        int error = errno;
        close(fd);
        errno = error;
    }
    fd = opened;
}

std::string fd_name(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

namespace {

// As many as the kernel follows in one lookup.
constexpr int max_links = 40;
constexpr int max_tries = 8;

// The text of the link name in dir_fd ("" with a link opened with
// O_PATH | O_NOFOLLOW as dir_fd). The size a link reports may be 0 (on
// /proc) or wrong, so the buffer grows until the text fits.
bool read_link_at(int dir_fd, const char* name, std::string& text)
{
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t got = readlinkat(dir_fd, name, buffer.data(), buffer.size());
        if (got < 0)
            return false;
        if (static_cast<std::size_t>(got) < buffer.size()) {
            text.assign(buffer.data(), static_cast<std::size_t>(got));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Whether fs.protected_symlinks is on; where it cannot be read, as if it were.
bool links_protected()
{
    std::FILE* setting = std::fopen("/proc/sys/fs/protected_symlinks", "re");
    if (setting == nullptr)
        return true;
    int first = std::fgetc(setting);
    std::fclose(setting);
    return first != '0';
}

// The kernel's rule for following a link: in a sticky world-writable
// directory only a link of the follower or of the directory's owner.
bool may_follow(int dir_fd, const struct stat& link)
{
    struct stat dir;
    if (fstat(dir_fd, &dir) != 0)
        return false;
    if ((dir.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH))
        return true;
    return link.st_uid == geteuid() || link.st_uid == dir.st_uid || !links_protected();
}

// The real name of out.file as /proc tells it; without /proc, the name the
// walk of the name ended at, which must reach the same file.
bool real_name(located& out, std::string& real)
{
    if (read_link_at(AT_FDCWD, fd_name(out.file.fd).c_str(), real))
        return true;
    if (errno != ENOENT)
        return false;
    if (out.walk_error != 0) {
        errno = out.walk_error;
        return false;
    }
    struct stat named;
    if (stat(out.walked.c_str(), &named) != 0)
        return false;
    if (!same_file(named, out.st)) {
        errno = EAGAIN;
        return false;
    }
    real = out.walked;
    return true;
}

// The directory of path, opened as path gives it, when the entry path names
// there is out.file itself (no link).
bool given_place(const std::string& path, located& out)
{
    fd_holder dir(open(directory_of(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat named;
    if (dir.fd < 0 || fstatat(dir.fd, base_of(path).c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0
        || !same_file(named, out.st))
        return false;
    out.name = base_of(path);
    out.dir.reset(dir.release());
    return true;
}

// Fills out from the opened target out.file: its status, real name, and the
// directory that holds it under that name. EAGAIN when the name no longer
// leads to it, ENOENT for a regular file with no name left: another file
// took its name meanwhile, or the name is another process's descriptor link
// to a removed file. Either way no name is made from what /proc says of it.
bool learn(const std::string& path, located& out)
{
    if (fstat(out.file.fd, &out.st) != 0)
        return false;
    if (S_ISREG(out.st.st_mode) && out.st.st_nlink == 0) {
        errno = ENOENT;
        return false;
    }
    // Where the name's last part is the file's own name, its directory is
    // opened as the name gives it, relative to the working directory: a real
    // path too long for the kernel to take back in (over 4096 bytes) then
    // does not matter.
    if (given_place(path, out)) {
        if (!real_name(out, out.path))
            out.path = path;
        return true;
    }
    if (!real_name(out, out.path))
        return false;
    // A pipe or a socket behind another process's descriptor link has no
    // name to open it by: it is written where it is.
    if (out.path.empty() || out.path[0] != '/')
        return true;
    out.name = base_of(out.path);
    out.dir.reset(open(directory_of(out.path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat named;
    if (out.dir.fd < 0 || fstatat(out.dir.fd, out.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0
        || !same_file(named, out.st)) {
        errno = EAGAIN;
        return false;
    }
    return true;
}

// The real name of the directory dir_fd, followed by "/" and name.
std::string name_in(int dir_fd, const std::string& name)
{
    std::string dir;
    if (!read_link_at(AT_FDCWD, fd_name(dir_fd).c_str(), dir))
        return std::string();
    return (dir == "/" ? "" : dir) + "/" + name;
}

// A target the kernel found missing: the entry name of the directory dir, or
// where a dangling link there leads. Each link at the end is first offered to
// the kernel, which refuses what it would not follow; the same rule is then
// applied to the link read, which may have been put there since.
bool locate_missing(const std::string& path, fd_holder& dir, std::string name, located& out,
                    const safe_seam& seam)
{
    for (int links = 0; links <= max_links; ++links) {
        if (name.empty()) {
            errno = EISDIR;
            return false;
        }
        out.file.reset(openat(dir.fd, name.c_str(), O_PATH | O_CLOEXEC));
        if (out.file.fd >= 0) {
            if (seam)
                seam(safe_step::name_opened);
            return learn(path, out);
        }
        if (errno != ENOENT)
            return false;
        fd_holder link(openat(dir.fd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (link.fd < 0) {
            if (errno != ENOENT)
                return false;
            out.name = name;
            out.path = name_in(dir.fd, name);
            out.dir.reset(dir.release());
            return true;
        }
        struct stat st;
        std::string text;
        if (fstat(link.fd, &st) != 0)
            return false;
        if (!S_ISLNK(st.st_mode)) {
            errno = EAGAIN; // made since the kernel looked
            return false;
        }
        if (!may_follow(dir.fd, st)) {
            errno = EACCES;
            return false;
        }
        if (!read_link_at(link.fd, "", text))
            return false;
        if (text.empty()) {
            errno = ENOENT;
            return false;
        }
        fd_holder next(openat(dir.fd, directory_of(text).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (next.fd < 0)
            return false;
        dir.reset(next.release());
        name = base_of(text);
    }
    errno = ELOOP;
    return false;
}

bool locate_once(const std::string& path, located& out, const safe_seam& seam)
{
    out.file.reset(open(path.c_str(), O_PATH | O_CLOEXEC));
    if (out.file.fd >= 0) {
        if (seam)
            seam(safe_step::name_opened);
        return learn(path, out);
    }
    if (errno != ENOENT)
        return false;
    fd_holder dir(open(directory_of(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0)
        return false;
    return locate_missing(path, dir, base_of(path), out, seam);
}

void clear(located& out)
{
    out.descriptor = -1;
    out.file.reset(-1);
    out.dir.reset(-1);
    out.st = {};
    out.name.clear();
    out.path.clear();
    out.walked.clear();
    out.walk_error = 0;
}

} // namespace

bool locate(const std::string& path, located& out, const safe_seam& seam)
{
    // A name that changes hands while it is looked at (EAGAIN), or that led
    // to a file which lost its name meanwhile (ENOENT from an open file), is
    // looked at again, walked anew.
    for (int tries = 0; tries < max_tries; ++tries) {
        clear(out);
        walked_name walked;
        const bool walked_through = walk_name(path, true, walked);
        if (walked_through && walked.descriptor >= 0) {
            // A link to a descriptor's name counts only where the kernel would
            // follow it.
            fd_holder check(open(path.c_str(), O_PATH | O_CLOEXEC));
            if (check.fd < 0 && errno == EACCES)
                return false;
            out.descriptor = walked.descriptor;
            return true;
        }
        if (path.empty()) {
            errno = ENOENT;
            return false;
        }
        out.walk_error = walked_through ? 0 : errno;
        out.walked = std::move(walked.path);
        if (locate_once(path, out, seam))
            return true;
        if (errno != EAGAIN && !(errno == ENOENT && out.file.fd >= 0))
            return false;
    }
    return false;
}

bool locate_place(const std::string& path, std::string& real)
{
    fd_holder dir(open(directory_of(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat named;
    if (dir.fd < 0 || fstatat(dir.fd, base_of(path).c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISREG(named.st_mode)) {
        errno = ENOENT;
        return false;
    }
    real = name_in(dir.fd, base_of(path));
    return !real.empty();
}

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
