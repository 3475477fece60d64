// Signals every program of the project sets the same way at start.
#pragma once

// Ignores SIGXFSZ, so that a write past the file size limit (ulimit -f)
// fails with EFBIG and the program reports it as any failed write, instead
// of being ended by the signal without a word.
void ignore_file_size_signal();
