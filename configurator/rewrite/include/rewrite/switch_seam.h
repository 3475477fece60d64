// The moments of a switch at which another writer may get in. A test passes
// a seam that runs that writer there on purpose; everywhere else the seam is
// empty and costs nothing.
#pragma once

#include <functional>

enum class switch_step {
    name_opened,    // the kernel has opened the settings file's name to replace it
    lock_opened,    // the lock file is open, not yet locked
    locked,         // the lock is held, nothing read yet
    read,           // the text is read
    temp_written,   // the temporary file holds the new text
    before_replace, // the new file is about to take the settings file's name
};

using switch_seam = std::function<void(switch_step)>;
