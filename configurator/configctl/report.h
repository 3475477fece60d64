// What configctl says: results on standard output, problems on standard
// error as one line beginning "configctl: ". Where standard error is a
// terminal, control bytes in those lines are made visible.
#pragma once

#include <string>
#include <vector>

#include "rewrite/result.h"
#include "settings/read_result.h"
#include "settings/settings_files.h"

// A problem with the request or the files; returns the status 1.
int fail(const std::string& message);

// A warning on standard error; the command goes on.
void warn(const std::string& message);

// A line of its own on standard error: "configctl: MESSAGE"; the command goes on.
void note(const std::string& message);

// A diagnostic line of the setup file (with its line feed), after "configctl: ".
void setup_warning(const std::string& line);

// Every byte of the text to standard output, NUL bytes included: for what
// programs read (export, JSON, the diff).
void put_out(const std::string& text);

// The same for what people read (list, get, check): control bytes of names
// are made visible where standard output is a terminal.
void put_shown(const std::string& text);

// "cannot read PATH: REASON", or "PATH is not a regular file"; returns 1.
int unreadable(const std::string& path, int reason);

// Reads the whole regular file into *text; 0, or 1 after saying why not.
int read_whole(const std::string& path, std::string* text);

// A failed read of the setup file or the model in configctl's words:
// "cannot read NAME: REASON", "NAME is not a regular file", or the message
// itself; returns 1. 0 when it did not fail.
int fail_unless_read(const read_result& r);

// The problems a change found, one line each; returns 1.
int report_problems(const std::vector<std::string>& problems);

// A switch that could not read or write a file, in configctl's words: "FILE
// changed while being switched; nothing changed", "cannot read FILE: REASON",
// "FILE is not a regular file" or "cannot write FILE: REASON"; returns 1.
int report_failure(const switch_result& done, const settings_files& files);
