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

} // namespace

int named_descriptor(const std::string& path)
{
    if (path == "/dev/stdin")
        return 0;
    if (path == "/dev/stdout")
        return 1;
    if (path == "/dev/stderr")
        return 2;
    const std::string prefixes[] = {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/",
                                    "/proc/" + std::to_string(getpid()) + "/fd/"};
    for (const std::string& prefix : prefixes)
        if (starts_with(path, prefix))
            return descriptor_number(path.substr(prefix.size()));
    return -1;
}
