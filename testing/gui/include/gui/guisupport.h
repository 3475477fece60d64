// Helpers for desktop tests: a private X server and helper programs run
// against it. Tests that use an X server run one at a time (their
// ctest RESOURCE_LOCK), since several servers starting at once made programs
// now and then fail to open their display.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "testing/process.h"

// An Xvfb server on a display number that was free, stopped when the object
// goes out of scope.
struct x_server {
    x_server();
    ~x_server();
    x_server(const x_server&) = delete;
    x_server& operator=(const x_server&) = delete;
    std::string display; // such as ":3"
    pid_t pid = -1;
    pid_t owner = -1; // the process that started it; a forked copy leaves it running
};

// Runs a helper program (xdotool, import) against the display and waits for it.
child_result run_on_display(const x_server& x, const std::vector<std::string>& argv);

// Asks the window to close, as a window manager's close button does
// (a WM_DELETE_WINDOW message).
void close_window(const x_server& x, unsigned long window_id);
