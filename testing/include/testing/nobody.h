// A program run as the unprivileged user nobody, for the tests of what a
// user may not do: root bypasses permissions, so such a case runs its
// program as nobody through setpriv.
#pragma once

#include <string>
#include <vector>

#include "testing/process.h"
#include "testing/testsupport.h"

// The argument vector that runs argv as nobody (user and group 65534, no
// other groups); argv[0] is the program's path.
std::vector<std::string> as_nobody(const std::vector<std::string>& argv);

// A scratch tree that nobody may enter and read (mode 0755), with a copy
// of a program in it under the program's own name that nobody may run:
// the build tree need not be open to nobody.
struct nobody_tree {
    explicit nobody_tree(const std::string& original);
    temp_dir root;
    std::string program; // the copy
    // Runs the copy as nobody with args behind its name, in directory cwd.
    child_result run(const std::vector<std::string>& args, const std::string& cwd) const;
};
