// An owning FILE* that closes its stream when it goes out of scope.
#pragma once

#include <cstdio>
#include <memory>

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Opens name as given (relative to the current directory) and, when that fails,
// the same name in the data directory. from_data_dir tells which one opened.
FileHandle open_here_or_in_data_dir(const char* name, const char* mode, bool* from_data_dir = nullptr);
