// Recognising the names of open descriptors. Opening such a name would make a
// new open file (truncating what the shell appended to) and renaming over it
// would replace the file behind it, so the programs write through the
// descriptor itself instead.
#include "descriptor_name.h"

#include <unistd.h>

#include <climits>

namespace {

// The number that is all of text, or -1.
int descriptor_number(const std::string& text)
{
    if (text.empty() || text.size() > 9)
        return -1;
    long number = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        number = number * 10 + (c - '0');
    }
    return number <= INT_MAX ? static_cast<int>(number) : -1;
}

bool starts_with(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The descriptor number of a name "fd/N" or "task/TID/fd/N" behind a
// process's /proc directory, or -1.
int fd_behind(std::string tail)
{
    if (starts_with(tail, "task/")) {
        std::size_t slash = tail.find('/', 5);
        if (slash == std::string::npos || descriptor_number(tail.substr(5, slash - 5)) < 0)
            return -1;
        tail.erase(0, slash + 1);
    }
    return starts_with(tail, "fd/") ? descriptor_number(tail.substr(3)) : -1;
}

} // namespace

int named_descriptor(const std::string& path)
{
    if (path == "/dev/stdin")
        return 0;
    if (path == "/dev/stdout")
        return 1;
    if (path == "/dev/stderr")
        return 2;
    for (const char* prefix : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"})
        if (starts_with(path, prefix))
            return descriptor_number(path.substr(std::string(prefix).size()));
    // Every thread of the process shares its descriptors.
    const std::string own = "/proc/" + std::to_string(getpid()) + "/";
    if (starts_with(path, "/proc/self/task/"))
        return fd_behind(path.substr(11));
    return starts_with(path, own) ? fd_behind(path.substr(own.size())) : -1;
}

bool is_descriptor_link(const std::string& path)
{
    if (!starts_with(path, "/proc/"))
        return false;
    std::size_t slash = path.find('/', 6);
    if (slash == std::string::npos)
        return false;
    std::string process = path.substr(6, slash - 6);
    if (process != "self" && process != "thread-self" && descriptor_number(process) < 0)
        return false;
    return fd_behind(path.substr(slash + 1)) >= 0;
}
