// What reading the setup file or the settings model came to: done, or the
// message that says why not. Nothing here ends the process; the program
// that asked decides how a failure is shown and what follows.
#pragma once

#include <string>

struct read_result {
    bool ok = true;
    std::string message; // for a failure: the message, with its line feed
    std::string file;    // the file that could not be read; empty when the failure names none
    int reason = 0;      // the errno value, NOT_REGULAR_FILE, or 0 when the system gave none
};

// "Unable to read from NAME\n" with the reason.
read_result unreadable_file(const std::string& name, int reason);

// A failure that names no file: the whole message.
read_result failed_with(const std::string& message);

// What the window's programs print for a failure: the message, then the
// reason (when there is one) on a line of its own as "  (REASON)".
std::string message_with_reason(const std::string& message, int reason);

// The memory for a string or a list node of the model could not be had.
// Thrown, since the helpers that copy strings and make nodes return their
// copy; the program that catches it ends with message.
struct memory_exhausted {
    const char* message; // "Out of Memory\n" for a string, "Out of memory\n" for a node
};
