// What an installation of the tools holds, for the tests of the install
// rules and of the Debian package: each file as "MODE PATH", the mode as ls
// shows it and the path relative to the installation's root.
#pragma once

#include <string>
#include <vector>

// The expected entries, from installed_files.txt, in sorted order.
std::vector<std::string> expected_files();

// The regular files and symbolic links under root, the same way, sorted.
std::vector<std::string> files_under(const std::string& root);

// A mode as ls shows it, such as "-rwxr-xr-x".
std::string mode_text(unsigned mode);
