// How a fatal problem ends the process. The window ends with status -1 (255
// to the shell) after the bare message; the command-line tool sets its own
// status, puts its name in front of the message and words the problems with
// files in its own way.
#pragma once

#include <cstdarg>

struct fatal_exit {
    const char* prefix; // written before the message
    int status;
    // Unless null, also shows the message (without the prefix) before the
    // process ends: the window's message dialog.
    void (*show)(const char* message) = nullptr;
    // Problems with files as "cannot read NAME: REASON", "cannot write NAME:
    // REASON" or "NAME is not a regular file" instead of the window's messages.
    bool own_file_words = false;
};

extern fatal_exit FATAL_EXIT;

// Writes the prefix and the message to standard error and ends the process.
[[noreturn]] __attribute__((format(printf, 1, 2))) void fatal(const char* format, ...);
[[noreturn]] void vfatal(const char* format, std::va_list args);

// A file that cannot be read or written ends the process: message (a format
// with one %s, the file's name), then the reason (an errno value, or
// NOT_REGULAR_FILE; none when 0) on a line of its own as "  (REASON)"; or the
// tool's own words for it.
[[noreturn]] void file_fatal(bool writing, const char* name, int reason, const char* message);
