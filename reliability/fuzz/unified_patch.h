// Applying a unified diff as GNU patch applies one to the file it was made
// from, for the targets that check the dry run's diffs.
#pragma once

#include <string>

// The text that applying diff (one file's "---", "+++" and "@@" hunks, with
// "\ No newline at end of file" markers) to before gives. False when a hunk's
// context or removed lines do not match before, or the diff is malformed.
bool apply_unified_diff(const std::string& before, const std::string& diff, std::string* after);
