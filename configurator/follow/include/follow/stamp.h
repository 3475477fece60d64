// What tells one version of a file from another without reading it.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>

struct file_stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1; // -1: the file could not be looked at
    timespec modified{};
};

// The stamp of the file at path now (symbolic links followed).
file_stamp stamp_of(const std::string& path);

bool same_stamp(const file_stamp& a, const file_stamp& b);
