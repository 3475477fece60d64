// Safe replacement of an output file: the new contents go to a fresh file
// beside it, which is renamed over it only once it is complete, so the old
// file is either untouched or wholly replaced.
#pragma once

#include <cstdio>
#include <string>

struct output_file {
    FILE* stream = nullptr;
    std::string target; // the file that is replaced; empty when writing directly
    std::string temp;   // the new file being written beside target
};

// Opens a stream for writing path. A symbolic link is followed, so its
// target is replaced and the link kept. Something that exists and is not a
// regular file (a device, a pipe) is written directly and never replaced.
// Returns false with errno set when nothing could be opened.
bool open_output(const char* path, output_file& out);

// Flushes and closes the stream and, for a replacement, renames the new file
// over the target. Returns false with errno set, having removed the new
// file, when any of that fails.
bool commit_output(output_file& out);

// Closes the stream and removes the new file after a failed write.
void discard_output(output_file& out);
