// Following a file while a main loop runs: a GIO monitor on its directory
// tells of a write in place, a rename over it, a move or a removal; where the
// kernel hears nothing of changes made elsewhere (network and FUSE file
// systems) the file is looked at twice a second instead. Either way the
// follower calls changed once the file's stamp differs from the one last
// seen; what the file says is the caller's to read.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "follow/stamp.h"

// Faults a test can force on a follower.
struct follow_faults {
    bool kernel_tells_nothing = false; // as on a network file system: no monitor, looking instead
};

struct file_follower;

// A directory monitor, the name in it that matters, and whom to tell.
struct file_watch {
    GFileMonitor* monitor = nullptr;
    std::string name;
    std::string directory; // the directory monitored, as named
    file_follower* follower = nullptr;
    void (*heard)(file_follower& f) = nullptr;
};

// The file followed, what to call, the version last seen, the header's
// shape last taken, and the monitors and timers. It must stay where it is
// while it is followed.
struct file_follower {
    std::string path;
    std::function<void()> changed; // the stamp changed: read the file
    std::function<bool()> look;    // while it cannot be read: try again; true once it is back
    file_stamp last_seen;
    std::string shape;
    bool polling = false; // looking twice a second, where the kernel tells nothing
    guint poll_timer = 0;
    guint settle_timer = 0;
    guint back_timer = 0; // looking for the file while it cannot be read
    std::vector<std::unique_ptr<file_watch>> watches;
};

// Whether the file system holding path is a network or FUSE one, where the
// kernel never hears of changes made elsewhere and only looking finds them.
bool needs_polling(const std::string& path);

// The path with its symbolic links followed; the path itself when it cannot
// be resolved.
std::string resolved_path(const std::string& path);

// Starts following f.path on the default main context: monitors on the
// directory of the path and, for a symbolic link, of its target; looking
// instead where the file system needs it, no monitor can be had, or faults
// say so. Returns whether it polls.
bool follow_file(file_follower& f, const follow_faults& faults = {});

// Notes the file as it is now as seen, so that what the caller itself wrote
// or read is not told of again.
void mark_seen(file_follower& f);

// The file could not be read: calls f.look twice a second until it returns
// true, then monitors the file anew (the old monitors may watch a directory
// that went). Polling goes on as it is instead, changed telling of the
// file's return.
void look_until_back(file_follower& f);

// Stops every timer and monitor; nothing is called afterwards.
void unfollow(file_follower& f);

// Whether the header of text has another shape (groups, choices,
// descriptions) than the one last taken; the new shape is taken.
bool header_changed(file_follower& f, std::string_view text);
