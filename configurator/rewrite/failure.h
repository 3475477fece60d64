// How a pass of the rewriter ends when a file cannot be read or written.
#pragma once

// Writes the message, whose one argument is the file's name, to standard
// error with errno's reason and ends the process the way file_fatal does.
[[noreturn]] __attribute__((format(printf, 1, 2))) void pass_failed(const char* format, ...);
