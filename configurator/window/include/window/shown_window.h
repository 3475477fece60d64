// The window as one value: what it shows, the click waiting for another
// program, its status line and its follower of the settings file. ShowMain
// makes it and hands it to every signal handler and timer as user data.
#pragma once

#include <gtk/gtk.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "follow/follower.h"
#include "settings/session.h"

struct shown_window;

// What tests set, where the program's own layer reads it from the
// environment (LC_WAIT_LIMIT, LC_FOLLOW_LOG).
struct window_options {
    double wait_limit_seconds = 10; // how long a click waits for another program writing the file
    std::string follow_log;         // where the window tells "shown", "followed", "unreadable" and "waiting"
    // Called once the columns are up, before the main loop runs; tests take the value here.
    std::function<void(shown_window&)> on_shown;
    follow_faults follow; // tests force the follower's polling here
};

// How the window ended: the program acts on it once ShowMain returns.
enum class window_end {
    running, // the main loop is still running, or something else left it
    quit,    // the exit button, or the window closed: exit status 0
    readme,  // the read-me button: the pager on readme.txt
    failed,  // a switch could not write the file, or memory ran out: the message
};

// A radio button of a choice: the choice's group and name in the model it was built from.
struct shown_choice {
    std::string group;
    std::string name;
    GtkWidget* button = nullptr;
};

// A click that waits for the writers' lock, by names, so that a rebuild of
// the buttons cannot leave it pointing at one that is gone.
struct waiting_click {
    bool waiting = false;
    std::string group;
    std::string choice;
    std::chrono::steady_clock::time_point since;
    window_end after = window_end::running; // an exit button pressed meanwhile
    guint retry_timer = 0;
};

// The line under the info text; no label while it has nothing to say.
struct status_line {
    GtkWidget* label = nullptr;
    guint clear_timer = 0;
};

struct shown_window {
    session shown; // the files, the layout, and the model as the window holds it
    window_options options;
    std::vector<shown_choice> buttons; // column by column in header order
    waiting_click click;
    status_line status;
    file_follower follower; // of the settings file, its shape the columns were built from
    window_end end = window_end::running;
    std::string message; // for failed: the whole message the program ends with
};
