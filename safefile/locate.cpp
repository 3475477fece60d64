// Locating a write's target through the kernel. The kernel opens the name
// only for its path (O_PATH: no device is woken, nothing is truncated), and
// /proc/self/fd tells which file it reached; the directory is then opened by
// that real name and must still hold the same file under it. A name that
// keeps changing while this runs is located again a few times. The name is
// also walked by its links as the kernel walks it, which tells a name of one
// of the process's descriptors, and the real name where there is no /proc.
#include "locate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <deque>
#include <vector>

#include "descriptor_name.h"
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

// A name walked one component at a time, the way the kernel would walk it,
// but stopping at a name of one of the process's own descriptors instead of
// following its link to the file behind it. Links are read and their text
// put in front of what is left of the name, so ".." after a link leaves the
// link's target, as in the kernel's own walk.
struct walked_name {
    int descriptor = -1; // the descriptor the name stands for, or -1
    std::string path;    // else the file the name ends at, which need not exist
};

// The components of text, without empty and "." ones, in front of rest.
void put_in_front(const std::string& text, std::deque<std::string>& rest)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t slash = text.find('/', start);
        if (slash == std::string::npos)
            slash = text.size();
        std::string part = text.substr(start, slash - start);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = slash + 1;
    }
    rest.insert(rest.begin(), parts.begin(), parts.end());
}

// The walked state as a name: absolute, or relative to the working directory.
struct position {
    bool absolute = false;
    std::vector<std::string> parts; // a relative name may start with ".."

    std::string name() const
    {
        std::string out = absolute ? "/" : "";
        for (std::size_t i = 0; i < parts.size(); ++i)
            out += (i > 0 ? "/" : "") + parts[i];
        return out.empty() ? "." : out;
    }
    void up()
    {
        if (!parts.empty() && parts.back() != "..")
            parts.pop_back();
        else if (!absolute)
            parts.push_back("..");
    }
};

// Walks path: ".", "..", repeated slashes and every symbolic link on the way
// are resolved. With stop_at_descriptors, a name that reaches /dev/stdout,
// /dev/fd/N, /proc/self/fd/N and the like gives that descriptor. A component
// that is missing or no directory ends the walk there, its rest appended, so
// that opening the result fails as opening path would. False with errno set
// on a loop (ELOOP) or an unreadable link.
bool walk_name(const std::string& path, bool stop_at_descriptors, walked_name& out)
{
    out = walked_name{};
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    position at;
    at.absolute = !path.empty() && path[0] == '/';
    std::deque<std::string> rest;
    put_in_front(path, rest);
    int links = 0;
    while (!rest.empty()) {
        std::string part = rest.front();
        rest.pop_front();
        if (part == "..") {
            at.up();
            continue;
        }
        at.parts.push_back(part);
        const std::string here = at.name();
        if (stop_at_descriptors && rest.empty() && (out.descriptor = named_descriptor(here)) >= 0)
            return true;
        struct stat st;
        if (lstat(here.c_str(), &st) != 0 || (!S_ISLNK(st.st_mode) && !S_ISDIR(st.st_mode))) {
            // Missing or no directory: whatever follows fails to open as it would.
            at.parts.insert(at.parts.end(), rest.begin(), rest.end());
            break;
        }
        if (!S_ISLNK(st.st_mode))
            continue;
        if (++links > max_links) {
            errno = ELOOP;
            return false;
        }
        std::string text;
        if (!read_link_at(AT_FDCWD, here.c_str(), text))
            return false;
        if (text.empty()) {
            errno = ENOENT;
            return false;
        }
        // Another process's descriptor of a pipe or socket names no path: the
        // link itself is the way to it.
        if (text[0] != '/' && is_descriptor_link(here)) {
            at.parts.insert(at.parts.end(), rest.begin(), rest.end());
            break;
        }
        at.parts.pop_back();
        if (text[0] == '/') {
            at.absolute = true;
            at.parts.clear();
        }
        put_in_front(text, rest);
    }
    out.path = at.name();
    if (path.size() > 1 && path.back() == '/')
        out.path += '/';
    return true;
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
