// Ways to make a file write fail or stop half-way, for the fault-injection
// tests: a file size limit, a full small file system and a kill at a random
// moment, each applied to a child process so the test itself is unharmed.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "testing/testsupport.h"

// Starts program with argv (argv[0] included) in a child whose output goes
// to /dev/null. With a file size limit, a write past it fails (EFBIG) instead
// of raising SIGXFSZ; a negative limit leaves the limit alone.
pid_t start_program(const std::vector<std::string>& argv, long file_size_limit = -1);

// Starts program as start_program does, for a test that kills it at a
// random moment: a sanitizer build does no leak check at its exit.
pid_t start_program_to_kill(const std::vector<std::string>& argv);

// Runs start_program to its end and gives the exit status (128 + signal
// number when killed).
int run_to_end(const std::vector<std::string>& argv, long file_size_limit = -1);

// Waits for a child and gives its exit status as run_to_end does.
int wait_status(pid_t pid);

// Sends pid signo (SIGKILL unless given) after a random delay of up to
// max_us microseconds and reaps it.
void kill_after_random_delay(pid_t pid, long max_us, std::mt19937& random, int signo = 9);

// The signal for kill number i of a trial: SIGKILL, SIGTERM, SIGINT and SIGHUP in turn.
int kill_signal(int i);

// Wall-clock microseconds that body takes in a forked child.
long timed_in_child(const std::function<void()>& body);

// Runs body in a child with its own mount namespace in which dir is a fresh
// file system of size_bytes, visible only to that child and its children.
// The child's output comes back in the result; when no mount can be made
// (no privilege), its output is exactly "no mount\n".
ChildResult in_small_filesystem(const std::string& dir, long size_bytes, const std::function<void()>& body);

// Fills the file system of dir with a file named "filler" until exactly
// free_bytes are left (rounded down to its block size).
void fill_until_free(const std::string& dir, uint64_t free_bytes);

// Entry names of a directory, sorted and joined by blanks.
std::string entries_of(const std::string& dir);
