// Writing a file where it stands, for targets that no new file can replace.
#pragma once

#include <string>

#include "locate.h"
#include "safefile/safefile.h"

// Opens the located existing target (never creating it) for writing in place. A
// regular file gets its new contents in a buffer in memory first (out.fd),
// and keeps its old ones until the commit (out.target_fd); anything else, a
// device or a pipe, is written directly through out.fd. False with errno set.
bool open_in_place(const located& target, safe_file& out);

// Puts the buffer into the target: its length is reserved first, so that a
// full disk fails before a byte of the old contents changes; then it is
// written, cut to its length and synced. With out.end blanks, the buffer and
// line feeds up to the old length go in one write, so that a reader meets
// the new text and empty lines, never the old contents' tail; the file is
// then left at its old length with a note of that tail, which the next
// write drops when its text carries it, and cut only where no note can be
// kept. An interrupt, SIGTERM or SIGHUP waits until that is done. False
// with errno set.
bool commit_in_place(safe_file& out);
