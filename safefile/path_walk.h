// Resolving a name one component at a time, the way the kernel would, but
// stopping at a name of one of the process's own descriptors instead of
// following its link to the file behind it.
#pragma once

#include <string>

struct walked_name {
    int descriptor = -1; // the descriptor the name stands for, or -1
    std::string path;    // else the file the name ends at, which need not exist
};

// Walks path: ".", "..", repeated slashes and every symbolic link on the way
// are resolved. With stop_at_descriptors, a name that reaches /dev/stdout,
// /dev/fd/N, /proc/self/fd/N and the like gives that descriptor. A component
// that is missing or no directory ends the walk there, its rest appended, so
// that opening the result fails as opening path would. False with errno set
// on a loop (ELOOP) or an unreadable link.
bool walk_name(const std::string& path, bool stop_at_descriptors, walked_name& out);
