// The commit of a switch, and how a pass or a switch reports a file that
// cannot be read or written.
#pragma once

#include <string>

#include "rewrite/result.h"
#include "rewrite/switch_seam.h"
#include "safefile/safefile.h"
#include "settings/settings_files.h"

// Commits a new text of the settings file: the temporary file, then the
// settings file replaced once. The caller holds the writers' lock and has
// made sure the text differs from the file's. read_from is the file the text
// was read from, which must be the one replaced: where another file has
// taken its name, nothing is replaced and the result's changed is set.
switch_result commit_text(const settings_files& files, const std::string& result, const file_id& read_from,
                          const switch_seam& seam = {});

// A failed result of kind for the file called name, with the reason the
// system gave (0 for none): the message is "Unable to read from NAME" for
// read, "Unable to write to NAME" for write_temp and "Unable to write  to
// NAME" (two blanks) for replace, with a line feed.
switch_result failed_on(failure_kind kind, const std::string& name, int reason);
