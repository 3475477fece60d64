// Buffered writing to a descriptor that remembers whether any write failed.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

// Writes all of data, retrying after interruptions; false on an error.
bool write_all(int fd, const char* data, std::size_t size);

struct text_writer {
    int fd;
    std::vector<char> buffer;
    std::size_t used = 0;
    bool failed = false;           // once set, nothing more is written
    std::string* memory = nullptr; // when set, the text goes here instead of to fd
};

text_writer make_text_writer(int fd);

// A writer that gathers the text in memory, in *text.
text_writer make_memory_writer(std::string* text);

// Writes out the buffer and then data, which does not fit behind it.
void put_beyond_buffer(text_writer* writer, const char* data, std::size_t size);

// Called for every line, so the common case of a piece that fits is inline.
inline void put(text_writer* writer, const char* data, std::size_t size)
{
    if (size > writer->buffer.size() - writer->used) {
        put_beyond_buffer(writer, data, size);
        return;
    }
    std::memcpy(writer->buffer.data() + writer->used, data, size);
    writer->used += size;
}

inline void put(text_writer* writer, const char* text)
{
    put(writer, text, std::strlen(text));
}

// Writes out what is buffered; true when every write succeeded.
bool flush(text_writer* writer);
