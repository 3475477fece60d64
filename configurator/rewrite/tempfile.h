// Writing the temporary file: the rewritten text in a new file that then
// takes the name, so whatever stood there (another game's text, another
// user's file, a planted link) is replaced, never written through.
#pragma once

#include <string>

// Writes text to a new file at path. Where no new file can be made in the
// directory, a regular file already at path is written in place instead.
// False when neither can be done.
bool write_temp_file(const std::string& path, const std::string& text);
