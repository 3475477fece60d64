// The pieces of a switch: the choices a switch gives up, the commit of a
// new text, and the read of the whole settings file.
#pragma once

#include <string>
#include <vector>

#include "rewrite/result.h"
#include "rewrite/writers_lock.h"
#include "settings/settings_files.h"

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

// Commits a new text of the settings file: the temporary file, then the
// settings file replaced once. The caller holds the writers' lock and has
// made sure the text differs from the file's.
switch_result commit_text(const settings_files& files, const std::string& result);

// Reads the whole file when it is a regular one (opened without blocking, so
// a FIFO never hangs the reader); false with errno set when it cannot be
// read, NOT_REGULAR_FILE when it is no regular file.
bool read_whole_file(const std::string& path, std::string* text);
