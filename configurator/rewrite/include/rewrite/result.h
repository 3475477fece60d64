// What a switch or a pass over the settings file came to: done, or why not.
#pragma once

#include <string>

enum class switch_status {
    switched,   // the new file is in place
    unchanged,  // the choice was already current: nothing written
    failed,     // nothing changed; message says why
    undeclared, // the file's header, read under the lock, no longer declares the choice: nothing written
};

// For a failed switch: which step failed on which file.
enum class failure_kind {
    none,
    read,       // the settings file could not be read
    write_temp, // the temporary file could not be written
    replace,    // the settings file could not be replaced
};

struct switch_result {
    switch_status status = switch_status::failed;
    std::string message; // for failed: the line to report, with its line feed
    // For failed: the file that could not be read or written, which step
    // failed, and the reason the system gave (NOT_REGULAR_FILE for a file
    // that is no regular file; 0 when none).
    std::string file;
    failure_kind kind = failure_kind::none;
    int reason = 0;
    std::string why; // a reason of the switch's own, where the system gave none
    // For failed: the settings file kept changing hands while it was being
    // switched (another file renamed over it each time); the callers word it.
    bool changed = false;
};
