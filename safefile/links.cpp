// Following symbolic links to the file they end at, so that the file is
// replaced and the links stay links.
#include "safefile/safefile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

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

bool resolve_links(std::string path, std::string& target)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = path;
            return true;
        }
        // A link's size may be 0 (on /proc) or wrong; grow until it fits.
        std::vector<char> link(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 256);
        ssize_t got;
        while ((got = readlink(path.c_str(), link.data(), link.size())) >= 0
               && static_cast<std::size_t>(got) >= link.size())
            link.resize(link.size() * 2);
        if (got < 0)
            return false;
        if (got == 0) {
            errno = ENOENT;
            return false;
        }
        std::string next(link.data(), static_cast<std::size_t>(got));
        path = next[0] == '/' ? next : directory_of(path) + "/" + next;
    }
    errno = ELOOP;
    return false;
}
