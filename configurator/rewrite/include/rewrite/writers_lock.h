// The writers' lock: one writer of a settings file at a time, across windows,
// scripts and users. A switch takes it before it reads the file and keeps it
// until the new file has taken the old one's name.
//
// The lock is flock's exclusive lock on SETTINGS.lock beside the settings
// file (symbolic links followed). The first writer who can makes that file;
// it is readable by exactly those who may write the settings file (its write
// bits become read bits, in its mode and in each entry of its access control
// list) and belongs to the settings file's group, so nobody else can open
// it, let alone hold the lock. The lock file's owner brings an existing one
// into line each time. A lock in the name of anyone else (no regular file, a
// link, or a file of a user who may not write the settings file) is refused
// at once, never waited for. There is no fallback: where the lock file
// cannot be made or opened, nothing may be written. The kernel drops the lock
// when its holder dies, so a killed writer never blocks the next.
#pragma once

#include <functional>
#include <string>

#include "rewrite/switch_seam.h"
#include "settings/settings_files.h"

// A held lock; released when it goes out of scope.
struct writers_lock {
    writers_lock() = default;
    writers_lock(writers_lock&& other) noexcept;
    writers_lock& operator=(writers_lock&& other) noexcept;
    writers_lock(const writers_lock&) = delete;
    writers_lock& operator=(const writers_lock&) = delete;
    ~writers_lock();

    int fd = -1; // the locked lock file; -1 when not held
};

enum class lock_status {
    held,   // the lock is ours
    busy,   // another program holds it
    failed, // no lock can be had: the lock file cannot be made or opened
};

struct lock_attempt {
    lock_status status = lock_status::failed;
    std::string lock_path; // SETTINGS.lock, beside the settings file after links
    std::string reason;    // why it failed: the system's error text, where the system gave one
    // For failed, the whole sentence: "cannot lock LOCK: REASON", or, for
    // something in the lock's place that no writer made, "LOCK is not a lock
    // of this file's writers (KIND owned by NAME); nothing changed".
    std::string message;
};

// One try, without waiting, at the lock files.lock_path names (failed, with
// "cannot lock SETTINGS.lock: REASON", where no name could be worked out).
// seam is called once the lock file is open and once it is locked.
lock_attempt try_lock_writers(const settings_files& files, writers_lock* held, const switch_seam& seam = {});

// Tries until the lock is had or wait_seconds have passed (0: one try).
// waiting is called once, when a second has passed without the lock.
lock_attempt lock_writers_waiting(const settings_files& files, double wait_seconds, writers_lock* held,
                                  const std::function<void()>& waiting, const switch_seam& seam = {});
