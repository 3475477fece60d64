// Helpers for tests: scratch directories, whole-file reads and writes, and
// running code or programs in a child process with its output captured.
#pragma once

#include <functional>
#include <string>
#include <vector>

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes out of scope.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path;
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

void write_file(const std::string& path, const std::string& content);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);
void make_dirs(const std::string& path);
// Names of the entries of a directory, sorted.
std::vector<std::string> dir_entries(const std::string& path);

// What a child process left behind.
struct ChildResult {
    int status;      // exit status, or 128 + signal number when killed
    std::string out; // everything written to standard output
    std::string err; // everything written to standard error
};

// Runs body in a forked child inside directory cwd; the child exits with 0
// when body returns. Globals changed by body stay in the child.
ChildResult run_in_child(const std::string& cwd, const std::function<void()>& body);

// The argument vector or environment that exec calls take: pointers into v's
// strings and a closing null, valid while v lives unchanged.
std::vector<char*> c_strings(const std::vector<std::string>& v);

// Runs a program in directory cwd with the given argument vector (argv[0] included).
ChildResult run_program(const std::string& cwd, const std::string& program,
                        const std::vector<std::string>& argv);
