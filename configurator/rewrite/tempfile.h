// Writing the temporary file: the rewritten text in a new file that then
// takes the name, so whatever stood there (another game's text, another
// user's file, a planted link) is replaced, never written through.
#pragma once

#include <string>

enum class temp_status {
    written, // the text is in the file at path
    left,    // another user's file has the name and may not be replaced: it stays as it is
    failed,  // nothing could be written; reason says why
};

struct temp_result {
    temp_status status = temp_status::failed;
    int reason = 0; // for failed: the errno value of the call that failed
};

// Writes text to a new file at path. Where no new file can be made in the
// directory, or it cannot take the name, a regular file of the user's own
// already at path is written in place instead, and another user's file
// there is left as it is: the temporary file is never read back.
temp_result write_temp_file(const std::string& path, const std::string& text);
