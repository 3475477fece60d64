// Helpers for desktop tests: a private X server per test, programs run in the
// background with an environment of their own, and bounded waits.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "testing/testsupport.h"

// An Xvfb server on a display number that was free, stopped when the object
// goes out of scope. Tests in parallel each get their own.
struct XServer {
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    std::string display; // such as ":3"
    pid_t pid = -1;
    pid_t owner = -1; // the process that started it; a forked copy leaves it running
};

// A program started in the background; its output goes to capture files.
struct Background {
    pid_t pid = -1;
    TempDir capture;
};

// Starts program in cwd with exactly the given argument vector and
// environment ("NAME=value" entries); nothing else is inherited.
void start_program(Background& b, const std::string& cwd, const std::string& program,
                   const std::vector<std::string>& argv, const std::vector<std::string>& env);

// Tells whether the program has ended, without collecting its status.
bool has_ended(const Background& b);

// Waits up to timeout_seconds for the program to end. A program still running
// then is killed and reported with status -1.
ChildResult finish_program(Background& b, double timeout_seconds);

// Runs a helper program (xdotool, import) against the display and waits for it.
ChildResult run_on_display(const XServer& x, const std::vector<std::string>& argv);

// Polls condition until it holds or timeout_seconds pass; tells whether it held.
bool wait_until(const std::function<bool()>& condition, double timeout_seconds);

// Asks the window to close, as a window manager's close button does
// (a WM_DELETE_WINDOW message).
void close_window(const XServer& x, unsigned long window_id);
