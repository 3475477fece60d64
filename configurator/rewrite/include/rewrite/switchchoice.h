// Switching a group to another choice: what a click in the window and
// configctl set both do. One switch is one commit: under the writers' lock
// the settings file is read, both passes run in memory, the temporary file is
// written, and the settings file is replaced once from the text in memory.
#pragma once

#include <string>
#include <vector>

#include "rewrite/writers_lock.h"
#include "settings/model.h"

// Everything a switch needs, as values.
struct switch_request {
    std::string settings_path;           // the file read and replaced
    std::string settings_name;           // its name in messages (config_file)
    std::vector<std::string> temp_paths; // where the temporary file may go, in order
    std::string temp_name;               // its name in messages (temp_file)
    std::string group, choice;
    std::vector<std::string> choices; // the group's choices, in header order
};

enum class switch_status {
    switched,   // the new file is in place
    unchanged,  // the choice was already current: nothing written
    failed,     // nothing changed; message says why
    undeclared, // the file's header, read under the lock, no longer declares the choice: nothing written
};

struct switch_result {
    switch_status status = switch_status::failed;
    std::string message; // for failed: the line to report, with its line feed
    // For failed: the file that could not be read or written, which of the
    // two, and the reason the system gave (NOT_REGULAR_FILE for a file that
    // is no regular file; 0 when none).
    std::string file;
    std::string format; // the message with %s for the file
    bool writing = false;
    int reason = 0;
    std::string why; // a reason of the switch's own, where the system gave none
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

// The switch itself; the caller holds the writers' lock of settings_path.
switch_result switch_locked(const switch_request& req, const writers_lock& held);

// Commits a new text of the settings file: the temporary file, then the
// settings file replaced once. The caller holds the writers' lock and has
// made sure the text differs from the file's; only req's files are used.
switch_result commit_text(const switch_request& req, const std::string& result);

// The program's switch of choice, from CONFIG, origconfig and the model.
switch_request request_for(const catagory* choice);

// The settings file that switches read and replace: config_file, or its path
// in the data directory when it was read from there.
std::string settings_file_path();

// The group's choices in header order.
std::vector<std::string> choices_of(const char* group_name);

// Reads the whole file when it is a regular one (opened without blocking, so
// a FIFO never hangs the reader); false with errno set when it cannot be
// read, NOT_REGULAR_FILE when it is no regular file.
bool read_whole_file(const std::string& path, std::string* text);
