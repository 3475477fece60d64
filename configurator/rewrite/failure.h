// How a pass or a switch reports a file that cannot be read or written.
#pragma once

#include <string>

#include "rewrite/result.h"

// A failed result for the file called name: the message is format (one of
// "Unable to read from ", "Unable to write to ", "Unable to write  to ")
// followed by the name and a line feed, and the reason is the errno value
// of the call that failed just before.
switch_result failed_on(const char* format, const std::string& name);
