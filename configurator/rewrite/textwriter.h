// Buffered writing to a descriptor that remembers whether any write failed.
#pragma once

#include <cstddef>
#include <vector>

// Writes all of data, retrying after interruptions; false on an error.
bool write_all(int fd, const char* data, std::size_t size);

struct text_writer {
    int fd;
    std::vector<char> buffer;
    std::size_t used = 0;
    bool failed = false;  // once set, nothing more is written
};

text_writer make_text_writer(int fd);

void put(text_writer* writer, const char* data, std::size_t size);
void put(text_writer* writer, const char* text);

// Writes out what is buffered; true when every write succeeded.
bool flush(text_writer* writer);
