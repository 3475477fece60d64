// Ways to make a file write fail or stop half-way, for the fault-injection
// tests: a full small file system and a kill at a random moment, each applied
// to a child process so the test itself is unharmed. A file size limit is
// run_options::file_size_limit.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "testing/process.h"

// Sends the child signo (SIGKILL unless given) after a random delay of up to
// max_us microseconds and collects it.
void kill_after_random_delay(child_process& child, long max_us, std::mt19937& random, int signo = 9);

// The signal for kill number i of a trial: SIGKILL, SIGTERM, SIGINT and SIGHUP in turn.
int kill_signal(int i);

// Wall-clock microseconds that body takes in a forked child; its exit status
// goes to status when that is given.
long timed_in_child(const std::function<void()>& body, int* status = nullptr);

// Runs body in a child with its own mount namespace in which dir is a fresh
// file system of size_bytes, visible only to that child and its children.
// The child's output comes back in the result; when no mount can be made
// (no privilege), its output is exactly "no mount\n".
child_result in_small_filesystem(const std::string& dir, long size_bytes, const std::function<void()>& body);

// Fills the file system of dir with a file named "filler" until exactly
// free_bytes are left (rounded down to its block size).
void fill_until_free(const std::string& dir, uint64_t free_bytes);

// Entry names of a directory, sorted and joined by blanks.
std::string entries_of(const std::string& dir);
