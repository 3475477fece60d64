// An interactive shell on a pseudo-terminal, typed at as a user types, for
// tests of what its line editor does on TAB.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct pty_shell {
    pty_shell() = default;
    ~pty_shell();
    pty_shell(const pty_shell&) = delete;
    pty_shell& operator=(const pty_shell&) = delete;
    int terminal = -1; // the controlling side
    pid_t pid = -1;
    std::string screen; // everything the shell wrote to its terminal
};

// Why no pseudo-terminal can be had here; empty when one can.
std::string why_no_pty();

// Starts argv[0] (a path) with exactly the environment env, in directory cwd,
// on a new pseudo-terminal that is its controlling terminal.
void start_pty_shell(pty_shell& shell, const std::vector<std::string>& argv,
                     const std::vector<std::string>& env, const std::string& cwd);

// Waits, reading what the shell writes, until its line editor reads the
// terminal key by key (no longer a line at a time, where the terminal itself
// would take keys such as Ctrl-D); false when it still does not after
// timeout_seconds.
bool wait_for_line_editor(pty_shell& shell, double timeout_seconds);

// Types keys, reading what the shell writes meanwhile so it never blocks.
void type_keys(pty_shell& shell, const std::string& keys);

// Reads what the shell writes until file holds at least lines lines that
// begin with start; false
// when it still does not after timeout_seconds (a hung shell, not a slow one).
bool wait_for_lines(pty_shell& shell, const std::string& file, const std::string& start, std::size_t lines,
                    double timeout_seconds);
