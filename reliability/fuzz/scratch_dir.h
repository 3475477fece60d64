// The private directory a fuzz target works in, so that the relative file
// names of the product (setup.config, the configuration file, the temporary
// file) resolve inside it and never touch anything else. The target enters
// it for each input and leaves it again, so that the paths libFuzzer was
// given keep their meaning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The directory, made under TMPDIR on first use and removed at exit.
const std::string& scratch_dir();

// Makes the scratch directory the current one; leave_scratch_dir goes back.
void enter_scratch_dir();
void leave_scratch_dir();

// Replaces the file name in the current directory with exactly these bytes.
void write_scratch_file(const char* name, const uint8_t* data, size_t size);

// The whole content of name in the current directory ("" when missing).
std::string read_scratch_file(const char* name);
