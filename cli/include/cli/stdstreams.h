// The standard streams of a program: a closed standard descriptor is taken
// up at start, so that no file the program opens becomes its output, and
// standard output is checked at the end, so that a full disk is not success.
#pragma once

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed: for
// reading on 1 and 2 and for writing on 0, so that using the stream still
// fails (with EBADF) as it would have on the closed descriptor. False when
// one could not be opened.
bool open_missing_std_fds();

// Flushes and closes standard output. When anything written to it was lost
// (a full disk, a closed descriptor), writes "PROGRAM: standard output:
// REASON" to standard error and returns 1; else 0. A closed pipe never gets
// here: SIGPIPE ends the program first, as it always has.
int close_stdout(const char* program);
