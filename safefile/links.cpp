// Following symbolic links to the file they end at, so that the file is
// replaced and the links stay links.
#include "safefile/safefile.h"

#include "path_walk.h"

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
    walked_name walked;
    if (!walk_name(path, false, walked))
        return false;
    target = walked.path;
    return true;
}
