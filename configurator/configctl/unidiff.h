// Unified diffs of two versions of a text, as "diff -u" prints them.
#pragma once

#include <string>

// The changes from before to after as a unified diff with three lines of
// context: "--- a/NAME", "+++ b/NAME", then "@@ -l,s +l,s @@" hunks. Empty
// when the texts are equal.
std::string unified_diff(const std::string& before, const std::string& after, const std::string& name);
