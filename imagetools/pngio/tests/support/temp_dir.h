// A temporary directory for one test, removed with everything in it.
#pragma once

#include <string>
#include <vector>

struct temp_dir {
    std::string path;
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;

    std::string file(const std::string& name) const { return path + "/" + name; }
    // Names of the entries in the directory, sorted.
    std::vector<std::string> entries() const;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
