// Safe replacement of an output file through a new file and a rename.
#include "output_file.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The directory part of path, "." when it has none.
std::string directory_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows symbolic links from path to the file they end at, which need not
// exist yet. False with errno set on a loop or an unreadable link.
bool resolve_links(std::string path, std::string& resolved)
{
    for (int hops = 0; hops < 40; hops++) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            resolved = path;
            return true;
        }
        char link[PATH_MAX];
        ssize_t length = readlink(path.c_str(), link, sizeof link);
        if (length < 0)
            return false;
        if (size_t(length) == sizeof link) {
            errno = ENAMETOOLONG;
            return false;
        }
        std::string next(link, size_t(length));
        path = next[0] == '/' ? next : directory_of(path) + "/" + next;
    }
    errno = ELOOP;
    return false;
}

// The permission bits a file newly made by fopen would get.
mode_t default_mode()
{
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool open_replacement(const std::string& target, mode_t mode, output_file& out)
{
    std::string temp = directory_of(target) + "/.pngout-XXXXXX";
    int fd = mkstemp(&temp[0]);
    if (fd < 0)
        return false;
    out.stream = fchmod(fd, mode) == 0 ? fdopen(fd, "wb") : nullptr;
    if (!out.stream) {
        int saved = errno;
        close(fd);
        unlink(temp.c_str());
        errno = saved;
        return false;
    }
    out.target = target;
    out.temp = temp;
    return true;
}

} // namespace

bool open_output(const char* path, output_file& out)
{
    struct stat st;
    bool exists = stat(path, &st) == 0;
    if (!exists && errno != ENOENT)
        return false;
    // Devices and pipes cannot be replaced; the kernel resolves them itself
    // (/dev/stdout names a link that no path leads back from).
    if (exists && !S_ISREG(st.st_mode)) {
        out.stream = fopen(path, "wb");
        return out.stream != nullptr;
    }
    std::string target;
    if (!resolve_links(path, target))
        return false;
    return open_replacement(target, exists ? st.st_mode & 07777 : default_mode(), out);
}

bool commit_output(output_file& out)
{
    int error = 0;
    if (fflush(out.stream) != 0)
        error = errno;
    else if (ferror(out.stream))
        error = EIO;
    // A replacement must be on disk before the rename makes it the file, or a
    // crash right after could leave an empty file under the old name.
    else if (!out.temp.empty() && fsync(fileno(out.stream)) != 0)
        error = errno;
    if (fclose(out.stream) != 0 && !error)
        error = errno;
    out.stream = nullptr;
    if (!error && !out.temp.empty() && rename(out.temp.c_str(), out.target.c_str()) != 0)
        error = errno;
    if (error && !out.temp.empty())
        unlink(out.temp.c_str());
    errno = error;
    return !error;
}

void discard_output(output_file& out)
{
    fclose(out.stream);
    out.stream = nullptr;
    if (!out.temp.empty())
        unlink(out.temp.c_str());
}
