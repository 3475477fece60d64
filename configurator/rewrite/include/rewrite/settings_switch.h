// The one switch of the settings file, for a click in the window and for
// configctl's set, import and reset alike: under the writers' lock the file
// is read once, each request is checked against that text, all of them are
// applied in memory, and the file is committed once, or nothing is written.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "rewrite/result.h"
#include "rewrite/rewrite.h"
#include "rewrite/switch_seam.h"
#include "rewrite/writers_lock.h"
#include "settings/settings_files.h"
#include "settings/settings_model.h"

// A group and the choice it is to have; an empty choice takes the group's
// current choice out.
struct selection {
    std::string group;
    std::string choice;
};

// What a switch makes of the text read under the lock, with the model of
// that text: the new text in *result, or the problems (one line each,
// without a line feed) that keep it from writing anything.
using text_change = std::function<std::vector<std::string>(const std::string& text,
                                                           const settings_model& model, std::string* result)>;

// The switch's outcome: the result's status and failure, the text read and
// the text it made (the same text when nothing changed).
struct switch_outcome {
    switch_result result;
    std::string before, after;
    std::vector<std::string> problems; // for undeclared: what does not fit the text
};

// Reads the settings file of files once, lets change make the new text, and
// commits it once. held is the writers' lock the caller holds; with none
// (a dry run) nothing is committed and after tells what would be written.
// Status unchanged when the text stays as it was, undeclared when change
// found problems; failed, with the message, when a file cannot be read or
// written. The file replaced is the one the text was read from: where
// another file has taken its name meanwhile (a program that writes without
// the lock), the new file is read again, up to three times, and then the
// switch fails with changed set, nothing written. seam is called at each
// step.
switch_outcome switch_settings(const settings_files& files, const text_change& change,
                               const writers_lock* held, const switch_seam& seam = {});

// The change that switches each group in turn to its choice, as one click
// each would, after checking every one against the model: "no group 'G' in
// NAME" or "no choice 'C' in group 'G' of NAME". A group whose #set line
// already names the choice is left alone.
text_change select(const std::vector<selection>& wanted, const std::string& name);

// The change that runs one pass of the rewriter (rewrite.h) on the text.
text_change pass_change(pass_mode mode, const std::string& catagory_name, const std::string& group_name);

// What switching each group in turn makes of text; an empty choice takes the
// group's current choice out (the disable pass alone).
std::string apply_selections(const std::string& text, const settings_model& model,
                             const std::vector<selection>& wanted);

// The group's current choice as a switch sees it and export prints it: the
// one choice it would give up, else none (empty).
std::string current_choice_in(const std::string& text, const settings_model& model, const std::string& group);
