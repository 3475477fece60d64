// How a fatal problem ends the process. The window ends with status -1 (255
// to the shell) after the bare message; the command-line tool sets its own
// status and puts its name in front of the message.
#pragma once

#include <cstdarg>

struct fatal_exit {
    const char* prefix; // written before the message
    int status;
    // Unless null, also shows the message (without the prefix) before the
    // process ends: the window's message dialog.
    void (*show)(const char* message) = nullptr;
};

extern fatal_exit FATAL_EXIT;

// Writes the prefix and the message to standard error and ends the process.
[[noreturn]] __attribute__((format(printf, 1, 2))) void fatal(const char* format, ...);
[[noreturn]] void vfatal(const char* format, std::va_list args);
