// The game's data directory, found at launch, and paths of files inside it.
#pragma once

#include <cstddef>
#include <string>

// Size of the buffer that holds the data directory; a query of the current
// directory fills at most ORIGPATH_SIZE - 1 bytes so the last byte stays NUL.
constexpr std::size_t ORIGPATH_SIZE = 65536;

// The data directory once launch has found it (the base directory when it has not).
extern char origpath[ORIGPATH_SIZE];

// Fills origpath with the current directory and terminates it whatever the query returned.
void fill_origpath();

// origpath + "/" + name, untouched otherwise (a trailing slash gives a double slash).
std::string mangle_config(const std::string& name);
