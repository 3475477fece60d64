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
// blanks and line feeds up to the old length go in one write, so that a
// reader before the cut meets the new text and blank lines, never the old
// contents' tail. An interrupt, SIGTERM or SIGHUP
// waits until that is done. False with errno set.
bool commit_in_place(safe_file& out);
