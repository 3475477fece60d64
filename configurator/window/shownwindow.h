// The window's own operations on its value, shared by its builder, its click
// handler and its follower of the settings file.
#pragma once

#include <new>
#include <string>

#include "i18n/i18n.h"
#include "window/shown_window.h"

// Builds the group columns and the two buttons from the window's model; the
// file's text (read is false when it could not be read) gives a group
// without a setting of its own the choice a click would give up.
void add_columns_and_buttons(shown_window& w, const std::string& text, bool read);

// Builds the columns and buttons again, as ShowMain built them, in place of
// the ones shown; the status line stays as it is.
void rebuild_columns(shown_window& w, const std::string& text);

// Ends the main loop for good with how (and for failed the whole message),
// so that ShowMain returns it; no click is taken meanwhile. The first end stays.
void end_window(shown_window& w, window_end how, const std::string& message = "");

// Whether end_window was called.
bool window_ended(const shown_window& w);

// Shows a text of the settings file, read once, as the window shows any
// version of it: a changed header rebuilds the model and the columns, and
// every group shows its choice in that text.
void show_file_text(shown_window& w, const std::string& text);

// After the columns were rebuilt: a waiting click whose choice the new
// header still declares keeps waiting; otherwise it is dropped and the
// status line says so.
void recheck_waiting_click(shown_window& w);

// The follower: watches the settings file (its text as read at start, after
// note_file_seen, gives the header's shape), tells tests, and looks for the
// file while it cannot be read.
void WatchConfigFile(shown_window& w, const std::string& text, bool read);
void FollowConfigFileWhenBack(shown_window& w);

// Notes the file as it is now as seen, so that the follower does not read
// again what the window itself wrote.
void note_file_seen(shown_window& w);

// Adds a line to the tests' follow log, where there is one.
void tell_tests(const shown_window& w, const char* what);

// Stops every timer and monitor of the follower.
void stop_following(shown_window& w);

// Runs a handler's work; memory that runs out ends the window with its message.
template <typename Work> void guarded(shown_window& w, const Work& work)
{
    try {
        work();
    } catch (const std::bad_alloc&) {
        end_window(w, window_end::failed, _("Out of memory\n"));
    }
}
