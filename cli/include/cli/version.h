// What every program prints for --version: its name and the release number.
#pragma once

// Writes "PROGRAM VERSION" and a newline to standard output and returns 0,
// the status --version ends with. Whether the line reached its file is
// told at exit by close_stdout, as for any other output.
int print_version(const char* program);
