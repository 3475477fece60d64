// Telling beforehand whether OUTPUT will be replaced by a new file. Only a
// replacement leaves OUTPUT as it was when the source turns out bad half-way;
// anything written in place or through a descriptor must wait for the whole
// source. The test errs towards "in place": a wrong "no" costs memory only.
#include "toolio/tool_files.h"
#include "safefile/safefile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool starts_with(const std::string& text, const char* prefix)
{
    return text.compare(0, strlen(prefix), prefix) == 0;
}

} // namespace

bool replaces_output(const std::string& path)
{
    // Names of descriptors and devices are written where they stand, and
    // "-" is standard output.
    if (path == "-" || starts_with(path, "/dev/") || starts_with(path, "/proc/"))
        return false;
    std::string target;
    if (!resolve_links(path, target) || starts_with(target, "/dev/") || starts_with(target, "/proc/"))
        return false;
    // A new file must be allowed in the directory...
    if (faccessat(AT_FDCWD, directory_of(target).c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    struct stat st;
    if (stat(target.c_str(), &st) != 0)
        return errno == ENOENT;
    // ...and the target a regular file whose owner and group the new one
    // can take without privilege.
    if (!S_ISREG(st.st_mode))
        return false;
    return geteuid() == 0 || (st.st_uid == geteuid() && st.st_gid == getegid());
}
