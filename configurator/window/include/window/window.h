// The configurator's window and the handlers of its signals.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "settings/session.h"
#include "window/shown_window.h"

// The one top-level window and the vertical box that holds everything in it.
extern GtkWidget* window;
extern GtkWidget* main_vbox;

// Initialises GTK (which may take its own options out of the arguments) and
// shows the window with its info text only; program_name (null for none)
// goes into the title.
void InitGraphics(int* argc, char*** argv, const char* program_name);

// What ShowMain came to: how the window ended, and for failed the message
// the program must end with.
struct window_result {
    window_end end = window_end::running;
    std::string message;
};

// Adds one column per group of the session's model in rows of its columns,
// then the two buttons, and runs the GTK main loop. The window reads,
// switches and follows the session's settings file. Returns when the loop
// ends: how the player ended the window (the program then exits or starts
// the pager), or the message of a switch that could not write the file.
// Nothing of the window acts after it returns.
window_result ShowMain(const session& shown, const window_options& options);

// Marks the group's hidden radio button, the one active while the group has no choice.
constexpr const char* NO_CHOICE_KEY = "no-choice";

// "toggled" of every radio button: switches the group to the button's choice.
void ClickButton(GtkWidget* button, shown_window* w);

// Shows the choice (empty for none) as the group's current choice: brackets
// and the active button. Clicks are not handled meanwhile, so nothing is written.
void ShowChoice(shown_window& w, const std::string& group_name, const std::string& chosen);

// The choice the window shows for the group while the file holds text: the
// one a click would give up, where that is one choice; else none (empty).
std::string ShownChoice(const shown_window& w, const std::string& group_name, const std::string& text);

// Shows a fatal message in a message dialog and returns once the player
// closed it; does nothing where GTK finds no display.
void ShowFatalDialog(const char* message);

// "destroy" of the window, "clicked" of the exit button: ends the window,
// or, while a click waits for another program, once that click is done.
void exit_0(GtkWidget* widget, gpointer w);

// "delete_event" of the window: exit_0, and the window stays meanwhile.
gboolean window_closed(GtkWidget* widget, GdkEvent* event, gpointer w);

// "clicked" of the read-me button: ends the window for the pager, or does so
// once a waiting click is done.
void myexit(GtkWidget* widget, gpointer w);
