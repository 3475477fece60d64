// The configurator's window and the handlers of its signals.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "settings/session.h"
#include "settings/settings_model.h"

// The one top-level window and the vertical box that holds everything in it.
extern GtkWidget* window;
extern GtkWidget* main_vbox;

// Initialises GTK (which may take its own options out of the arguments) and
// shows the window with its info text only; program_name (null for none)
// goes into the title.
void InitGraphics(int* argc, char*** argv, const char* program_name);

// Adds one column per group of the session's model in rows of its columns,
// then the two buttons, and runs the GTK main loop. The window reads,
// switches and follows the session's settings file. Returns when the loop
// ends: empty, or the message the program must end with when a switch could
// not write the file or memory ran out (the exit buttons end the program
// themselves).
std::string ShowMain(const session& shown);

// A radio button of a choice, as the window keeps it: the choice's group and
// name in the model it was built from.
struct shown_choice {
    std::string group;
    std::string name;
    GtkWidget* button = nullptr;
};

// Every choice's radio button, column by column in header order.
const std::vector<std::unique_ptr<shown_choice>>& ShownChoices();

// The model the window shows: built from the settings file, rebuilt when it
// changes, and a group's setting is the choice last clicked.
const settings_model& ShownModel();

// Builds the group columns and the two buttons again from the model, as
// ShowMain built them, in place of the ones shown.
void RebuildColumns();

// Marks the group's hidden radio button, the one active while the group has no choice.
constexpr const char* NO_CHOICE_KEY = "no-choice";

// "toggled" of every radio button: switches the group to the choice.
void ClickButton(GtkWidget* button, shown_choice* choice);

// Shows the choice (empty for none) as the group's current choice: brackets
// and the active button. Clicks are not handled meanwhile, so nothing is written.
void ShowChoice(const std::string& group_name, const std::string& chosen);

// Keeps the window in step with the configuration file: when another program
// changes it, the window shows the choices the file now holds.
void WatchConfigFile();

// The choice the window shows for the group while the file holds text: the
// one a click would give up, where that is one choice; else none (empty).
std::string ShownChoice(const std::string& group_name, const std::string& text);

// Looks at the configuration file as soon as the main loop is idle, whether
// or not it seems changed.
void FollowConfigFileSoon();

// Looks at the settings file every half second while it cannot be read (its
// directory gone, say), and follows it again once it is back.
void FollowConfigFileWhenBack();

// Shows a fatal message in a message dialog and returns once the player
// closed it; does nothing where GTK finds no display.
void ShowFatalDialog(const char* message);

// "destroy" of the window, "clicked" of the exit button: ends the program,
// or, while a click waits for another program, once that click is done.
void exit_0(GtkWidget* widget, gpointer data);

// "delete_event" of the window: exit_0, and the window stays meanwhile.
gboolean window_closed(GtkWidget* widget, GdkEvent* event, gpointer data);

// "clicked" of the read-me button: replaces the process with the pager, or
// does so once a waiting click is done.
void myexit(GtkWidget* widget, gpointer data);
