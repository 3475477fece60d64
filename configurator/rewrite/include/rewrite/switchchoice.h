// The choices a switch gives up, and (from the settings library) the read
// of the whole settings file.
#pragma once

#include <string>
#include <vector>

#include "rewrite/result.h"
#include "rewrite/switch_seam.h"
#include "rewrite/writers_lock.h"
#include "safefile/safefile.h"
#include "settings/filehandle.h"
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
