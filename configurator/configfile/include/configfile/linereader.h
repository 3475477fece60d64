// Reading a file line by line, whole lines of any length, from a descriptor.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct line_reader {
    int fd;
    std::vector<char> buffer; // read-ahead; grows to hold the longest line
    std::size_t start = 0;    // first unread byte
    std::size_t end = 0;      // one past the last byte read
    bool at_eof = false;
    bool failed = false; // a read error ended the reading
};

line_reader make_line_reader(int fd);

// A reader of lines that are already in memory: the whole of text.
line_reader make_text_line_reader(const std::string& text);

// The next line without its line feed, NUL-terminated and modifiable in
// place; it stays valid until the next call. *size receives its length in
// bytes, which counts any NUL bytes inside it. Null at the end of the file
// and after a read error (failed is then set). A last line without a line
// feed is a line as well.
char* next_line(line_reader* reader, std::size_t* size);
