// How a pass of the rewriter ends when a file cannot be read or written.
#pragma once

// Writes the message to standard error and ends the process with status -1.
[[noreturn]] __attribute__((format(printf, 1, 2))) void pass_failed(const char* format, ...);
