// Setting one of the kernel's fs sysctls for the length of a test, put back
// however the test ends.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "testing/testsupport.h"

// Writes text to the sysctl fs.NAME; false when it cannot.
inline bool set_sysctl(const std::string& path, const std::string& text)
{
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    bool done = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0)
        close(fd);
    return done;
}

// The sysctl fs.NAME set to a value while the guard lives; why_not says why
// it could not be set (empty when it is). A watcher process puts the old
// value back should the test die without its destructor (a crash, a kill):
// it waits for the end of a pipe that only the test holds open.
struct fs_sysctl_set {
    std::string path;
    std::string before;
    std::string why_not;
    pid_t watcher = -1;
    int alive = -1;

    fs_sysctl_set(const std::string& name, const std::string& value) : path("/proc/sys/fs/" + name)
    {
        if (!file_exists(path)) {
            why_not = "no fs." + name + " to set in this kernel";
            return;
        }
        before = read_file(path);
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        watcher = fork();
        if (watcher == 0) {
            close(ends[1]);
            char byte;
            while (read(ends[0], &byte, 1) != 0 && errno == EINTR) {
            }
            set_sysctl(path, before);
            _exit(0);
        }
        close(ends[0]);
        alive = ends[1];
        if (!set_sysctl(path, value + "\n"))
            why_not =
                "cannot set fs." + name + " (needs root and a writable /proc/sys): " + std::strerror(errno);
    }
    ~fs_sysctl_set()
    {
        if (why_not.empty() && !set_sysctl(path, before))
            ADD_FAILURE() << "cannot put back " << path << " " << before;
        close(alive);
        if (watcher > 0)
            waitpid(watcher, nullptr, 0);
    }
    fs_sysctl_set(const fs_sysctl_set&) = delete;
    fs_sysctl_set& operator=(const fs_sysctl_set&) = delete;
};
