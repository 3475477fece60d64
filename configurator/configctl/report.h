// What configctl says: results on standard output, problems on standard
// error as one line beginning "configctl: ".
#pragma once

#include <string>

#include "settings/read_result.h"
#include "settings/settings_files.h"

// A problem with the request or the files; returns the status 1.
int fail(const std::string& message);

// A warning on standard error; the command goes on.
void warn(const std::string& message);

// Every byte of the text to standard output, NUL bytes included.
void put_out(const std::string& text);

// "cannot read PATH: REASON", or "PATH is not a regular file"; returns 1.
int unreadable(const std::string& path, int reason);

// Reads the whole regular file into *text; 0, or 1 after saying why not.
int read_whole(const std::string& path, std::string* text);

// A failed read of the setup file or the model in configctl's words:
// "cannot read NAME: REASON", "NAME is not a regular file", or the message
// itself; returns 1. 0 when it did not fail.
int fail_unless_read(const read_result& r);
