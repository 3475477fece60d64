// The pieces of a switch: the choices a switch gives up, the commit of a
// new text, and (from the settings library) the read of the whole file.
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

// Commits a new text of the settings file: the temporary file, then the
// settings file replaced once. The caller holds the writers' lock and has
// made sure the text differs from the file's. read_from is the file the text
// was read from, which must be the one replaced: where another file has
// taken its name, nothing is replaced and the result's changed is set.
switch_result commit_text(const settings_files& files, const std::string& result, const file_id& read_from,
                          const switch_seam& seam = {});
