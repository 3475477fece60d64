// How a pass or a switch reports a file that cannot be read or written (made
// with the commit, in commit.cpp).
#pragma once

#include <string>

#include "rewrite/result.h"

// A failed result of kind for the file called name, with the reason the
// system gave (0 for none): the message is "Unable to read from NAME" for
// read, "Unable to write to NAME" for write_temp and "Unable to write  to
// NAME" (two blanks) for replace, with a line feed.
switch_result failed_on(failure_kind kind, const std::string& name, int reason);
