// The writers' lock: one writer of a settings file at a time, across windows
// and processes. Every change of the file (both passes of a click, or any
// read-then-write of it) runs while a writers_lock is held:
//
//   {
//       writers_lock held = lock_writers(); // waits for any other writer
//       ...read the current choice from the file, DisableSetting, EnableSetting...
//   }                                       // released here
//
// The lock is flock's exclusive lock on the lock file beside the settings
// file (CONFIG.config_file, or its data-directory path when origconfig is
// set; symbolic links followed): its name with ".lock" added, made once and
// left in place. Where that file cannot be made or opened (a directory the
// user may not write, a name too long), the directory itself is locked. The
// kernel drops the lock when its holder dies, so a killed writer never blocks
// the next. Within one process the lock nests: an inner lock_writers() while
// one is held returns at once. For one thread; the passes are not
// thread-safe anyway.
#pragma once

struct writers_lock {
    writers_lock() = default;
    writers_lock(writers_lock&& other) noexcept;
    writers_lock(const writers_lock&) = delete;
    writers_lock& operator=(const writers_lock&) = delete;
    writers_lock& operator=(writers_lock&&) = delete;
    ~writers_lock();

    int fd = -1;          // the locked file or directory; -1 when nested or unlockable
    bool counted = false; // counted in the process's nesting depth
};

// Blocks until this process holds the writers' lock of the settings file.
// Where no lock can be taken at all (no such directory, a file system without
// locks) it returns without one and the pass reports its own failure.
writers_lock lock_writers();
