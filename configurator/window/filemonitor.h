// Hearing of changes to the settings file without looking at it: a GIO
// monitor on the file's directory, so a new file renamed over it is heard of
// as well as a write in place.
#pragma once

#include <string>

#include "window/shown_window.h"

// Whether the file system holding path is a network or FUSE one, where the
// kernel never hears of changes made elsewhere and only looking finds them.
bool needs_polling(const std::string& path);

// The path with its symbolic links followed; the path itself when it cannot
// be resolved.
std::string resolved_path(const std::string& path);

// Calls changed(w) on the main loop each time something happens to the file
// at path: written, replaced, moved away or removed. Symbolic links are
// followed, and the link's own directory is watched too. The monitors go
// into w's follower. False when no monitor can be had.
bool monitor_file(shown_window& w, const std::string& path, void (*changed)(shown_window& w));

// Stops and lets go of every monitor of w's follower.
void stop_monitors(shown_window& w);
