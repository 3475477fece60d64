// The names of a write's target: the real name the kernel reached by
// following the links, and the parts of a name.
#include "safefile/safefile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "locate.h"

std::string directory_of(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

// path made absolute against the working directory, without touching links.
std::string absolute_name(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char* cwd = getcwd(nullptr, 0);
    if (cwd == nullptr)
        return "";
    std::string whole = std::string(cwd) + "/" + path;
    free(cwd);
    return whole;
}

} // namespace

bool resolve_links(std::string path, std::string& target, const safe_seam& seam)
{
    located at;
    if (!locate(path, at, seam)) {
        // Other files renamed over the name each time it was looked at: the
        // name itself still says where it is, where it is no link.
        if (errno != ENOENT || at.file.fd < 0 || !locate_place(path, at.path))
            return false;
    }
    // A name of one of the process's descriptors stands for that descriptor.
    if (at.descriptor >= 0)
        at.path = fd_name(at.descriptor);
    // A real path too long to take back from the kernel: the name as given.
    if (at.path == path) {
        target = path;
        return true;
    }
    if (at.path.empty() || at.path[0] != '/') {
        errno = ENOENT; // a pipe, a socket: no name leads to it
        return false;
    }
    // Where no link was followed, the name stays as it was given, relative
    // or not, so that messages name the file as the user did.
    target = at.path == absolute_name(path) ? path : at.path;
    return true;
}
