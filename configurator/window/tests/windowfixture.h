// Test support for the window: a private display, settings models built by
// hand, a window run in a child process, and text pictures of its widgets.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "gui/guisupport.h"
#include "settings/session.h"
#include "window/shown_window.h"
#include "testing/process.h"

// Gives the tests of the suite one X server, started for the suite, through DISPLAY.
class MainWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static std::unique_ptr<x_server> server;
};

// The session and the options the next run_window hands the window, built by hand.
extern session window_session;
extern window_options window_settings;

// The value of the window that runs (inside run_window's main loop).
shown_window& shown();

// The files of the session: a settings file and a temporary file under
// their plain names, and the columns per row.
void set_files(const char* config_file, const char* temp_file, int columns);

// Appends a group or a choice to the session's model, in header order.
void add_group(const char* name, const char* setting);
void add_choice(const char* group_name, const char* name, const char* info);

// The first radio button of a choice of that name.
GtkWidget* button_of(const char* choice_name);

// In a child process inside cwd: builds the model, shows the window, runs
// in_main_loop once the main loop runs, then leaves the loop. A window that
// stopped on a failure prints "stopped: " and the message it returned; one
// ended by its exit buttons prints "ended: quit" or "ended: readme".
child_result run_window(const std::string& cwd, const std::function<void()>& build_model,
                        const std::function<void()>& in_main_loop);

// The whole widget tree below the window: one line per widget with its texts,
// spacing, borders, state and the handlers connected to it.
std::string describe_tree();

// The rows of the window on one line: "info | A(x* y) B | buttons", one
// entry per group column (its label, then its radio labels, * when active).
std::string window_shape();

// The text of a radio button's label, with * when it is active.
std::string radio_text(GtkWidget* button);
