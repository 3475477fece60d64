// Usage errors of a command line read with getopt_long, told as the GNU
// tools tell them: one line naming the problem, then where to find help.
#pragma once

#include <getopt.h>

#include <cstdio>
#include <string>

// The problem getopt_long met when it returned '?' or ':' (its option string
// beginning with ':' and opterr 0), in glibc's own words: "unrecognized
// option '--x'", "option '--m' is ambiguous; possibilities: '--method'
// '--mode'", "option '--help' doesn't allow an argument", "option '--depth'
// requires an argument", "invalid option -- 'x'". options is the table that
// was given to getopt_long; reads optind and optopt, as getopt_long left them.
std::string option_problem(int returned, const option* options, char* const* argv);

// Writes "PROGRAM: PROBLEM" and "Try 'PROGRAM --help' for more information."
// to standard error and returns 2, the status of a usage error.
int usage_error(const char* program, const std::string& problem);

// For a program whose options are written out whole (no abbreviation, no
// "--NAME=VALUE"): whether word, from which getopt_long took the option o, is
// "--NAME" itself.
bool written_whole(const option& o, const char* word);

// For a program that shows its whole usage with a usage error: show writes
// "PROGRAM: PROBLEM", a line feed and the usage text to standard error (a
// program may make the control bytes of a word in PROBLEM visible there);
// returns 2, the status of a usage error.
int usage_error(const char* program, const std::string& problem, const char* usage,
                void (*show)(std::FILE* out, const std::string& text));
