// An owning FILE* that closes its stream when it goes out of scope, and the
// opening and reading of the game's own files, which are read only when
// regular files.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "safefile/safefile.h"

struct stream_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

using stream_handle = std::unique_ptr<std::FILE, stream_closer>;

// The errno value open_regular leaves for a file that is there but is no
// regular file (a FIFO, a device, a directory): no errno of the system's.
constexpr int NOT_REGULAR_FILE = -1;

// The reason for errno value reason as a text: strerror's, or "not a regular
// file" for NOT_REGULAR_FILE.
std::string reason_text(int reason);

// Opens path for reading when it is a regular file: opened without blocking,
// so that a FIFO never waits for a writer, and checked after opening, so that
// no other file slips in between. Null otherwise, with errno set (to
// NOT_REGULAR_FILE when the file is there but no regular file).
stream_handle open_regular(const std::string& path);

// Reads what is left of the stream into *text, after what it holds; false
// with errno set when a read fails.
bool read_rest(std::FILE* stream, std::string* text);

// Reads the whole file when it is a regular one (open_regular); false with
// errno set when it cannot be opened or read, NOT_REGULAR_FILE when it is no
// regular file. *read_from, where given, tells which file was read.
bool read_whole_file(const std::string& path, std::string* text, file_id* read_from = nullptr);

// Opens name as given (relative to the current directory) and, when it is not
// there, the same name in data_dir (data_dir + "/" + name). from_data_dir tells which one
// opened. Mode "r" opens regular files only (open_regular); a name that is
// there but no regular file is not looked for in the data directory.
stream_handle open_here_or_in_data_dir(const std::string& data_dir, const char* name, const char* mode,
                                       bool* from_data_dir = nullptr);
