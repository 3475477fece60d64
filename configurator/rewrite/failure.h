// How a pass of the rewriter ends when a file cannot be read or written.
#pragma once

// Writes the message to standard error and ends the process the way fatal does.
[[noreturn]] __attribute__((format(printf, 1, 2))) void pass_failed(const char* format, ...);
