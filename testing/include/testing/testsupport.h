// Helpers for tests: scratch directories, whole-file reads and writes and
// directory listings. child_process processes are in testing/process.h.
#pragma once

#include <string>
#include <vector>

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes out of scope.
struct temp_dir {
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;
    std::string path;
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

void write_file(const std::string& path, const std::string& content);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);
// How many lines of the file are exactly line (0 while it does not exist).
long count_lines(const std::string& path, const std::string& line);
// What a text file written in place over old_text holds: new_text, and
// where it is shorter, line feeds up to the old length.
std::string written_in_place(const std::string& new_text, const std::string& old_text);
void make_dirs(const std::string& path);
// Names of the entries of a directory, sorted.
std::vector<std::string> dir_entries(const std::string& path);

// How many rounds a test that repeats a race or a kill runs: all of them in
// a plain build; a quarter, at least one, in a sanitizer build, where every
// program starts and runs several times slower and the run is there for
// memory faults, which one pass over a path shows, not for rare timings.
constexpr int loop_rounds(int plain)
{
#if defined(__SANITIZE_ADDRESS__)
    return plain / 4 > 0 ? plain / 4 : 1;
#else
    return plain;
#endif
}
