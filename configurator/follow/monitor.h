// Hearing of changes to the followed file without looking at it: a GIO
// monitor on the file's directory, so a new file renamed over it is heard of
// as well as a write in place.
#pragma once

#include "follow/follower.h"

// Calls heard(f) on the main loop each time something happens to f.path:
// written, replaced, moved away or removed. Symbolic links are followed, and
// the link's own directory is watched too. False when no monitor can be had.
bool monitor_file(file_follower& f, void (*heard)(file_follower& f));

// Stops and lets go of every monitor of f.
void stop_monitors(file_follower& f);
