// The configurator's window and the handlers of its signals.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "settings/model.h"
#include "settings/settings_files.h"

// The one top-level window and the vertical box that holds everything in it.
extern GtkWidget* window;
extern GtkWidget* main_vbox;

// Initialises GTK (which may take its own options out of the arguments) and
// shows the window with its info text only.
void InitGraphics(int* argc, char*** argv);

// Adds one column per group in rows of CONFIG.columns, then the two buttons,
// and runs the GTK main loop. The window reads, switches and follows the
// settings file of files. Returns when the loop ends: empty, or the message
// the program must end with when a switch could not write the file or
// memory ran out (the exit buttons end the program themselves).
std::string ShowMain(const settings_files& files);

// Builds the group columns and the two buttons again from the model, as
// ShowMain built them, in place of the ones shown.
void RebuildColumns();

// Adds the radio buttons of one group to its column; the choice named by
// setting (which may be null) is bracketed and active.
void AddCats(GtkWidget* column, char* group_name, char* setting);

// Marks the group's hidden radio button, the one active while the group has no choice.
constexpr const char* NO_CHOICE_KEY = "no-choice";

// "toggled" of every radio button: switches the group to the choice.
void ClickButton(GtkWidget* button, catagory* choice);

// Shows chosen (null for none) as the group's current choice: brackets and
// the active button. Clicks are not handled meanwhile, so nothing is written.
void ShowChoice(const char* group_name, catagory* chosen);

// Keeps the window in step with the configuration file: when another program
// changes it, the window shows the choices the file now holds.
void WatchConfigFile();

// The choice the window shows for the group while the file holds text: the
// one a click would give up, where that is one choice; else none.
catagory* ShownChoice(const char* group_name, const std::string& text);

// The setting the window shows for the group: its setting where that names
// one of its choices, else the one choice whose blocks are live in the file.
char* ShownSetting(group* g);

// Looks at the configuration file as soon as the main loop is idle, whether
// or not it seems changed.
void FollowConfigFileSoon();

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
