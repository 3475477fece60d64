// Switching a group to another choice: what a click in the window and
// configctl set both do. One switch is one commit: under the writers' lock
// the settings file is read, both passes run in memory, the temporary file is
// written, and the settings file is replaced once from the text in memory.
#pragma once

#include <string>
#include <vector>

#include "rewrite/result.h"
#include "rewrite/writers_lock.h"
#include "settings/model.h"
#include "settings/settings_files.h"

// Everything a switch needs, as values.
struct switch_request {
    settings_files files; // the settings file read and replaced, its lock and the temporary file
    std::string group, choice;
    std::vector<std::string> choices; // the group's choices, in header order
};

// The choices a switch of the group gives up, from the file's text: the one
// its #set line names when that is a choice of the group; otherwise every
// choice whose own blocks (markers naming that choice alone) are live, in
// header order. Empty when no block is live. *named tells whether the #set
// line named it.
std::vector<std::string> previous_choices(const std::string& text, const std::string& group,
                                          const std::vector<std::string>& choices, bool* named = nullptr);

// The choice the group has in the text as a switch sees it: the one previous
// choice, or empty when there are none or several.
std::string current_choice(const std::string& text, const std::string& group,
                           const std::vector<std::string>& choices);

// What the switch makes of the text: every previous choice disabled, then
// the new one enabled, pass by pass in memory. *unchanged is set when the
// #set line already names the choice (the text is then returned as it is).
std::string switched_text(const std::string& text, const switch_request& req, bool* unchanged);

// The switch itself; the caller holds the writers' lock of the settings file.
switch_result switch_locked(const switch_request& req, const writers_lock& held);

// Commits a new text of the settings file: the temporary file, then the
// settings file replaced once. The caller holds the writers' lock and has
// made sure the text differs from the file's.
switch_result commit_text(const settings_files& files, const std::string& result);

// The switch to the choice, in the files given, with the group's choices from the model.
switch_request request_for(const settings_files& files, const catagory* choice);

// The group's choices in header order.
std::vector<std::string> choices_of(const char* group_name);

// Reads the whole file when it is a regular one (opened without blocking, so
// a FIFO never hangs the reader); false with errno set when it cannot be
// read, NOT_REGULAR_FILE when it is no regular file.
bool read_whole_file(const std::string& path, std::string* text);
