// Closes a file descriptor when it goes out of scope.
#pragma once

#include <unistd.h>

struct fd_guard {
    int fd;
    explicit fd_guard(int descriptor) : fd(descriptor) {}
    fd_guard(const fd_guard&) = delete;
    fd_guard& operator=(const fd_guard&) = delete;
    ~fd_guard()
    {
        if (fd >= 0)
            ::close(fd);
    }
};
