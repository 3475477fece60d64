// The one way a fatal problem ends the process.
#include "fatal.h"

#include <cstdio>
#include <cstdlib>

fatal_exit FATAL_EXIT = {"", -1};

void vfatal(const char* format, std::va_list args)
{
    std::fputs(FATAL_EXIT.prefix, stderr);
    std::vfprintf(stderr, format, args);
    std::exit(FATAL_EXIT.status);
}

void fatal(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    vfatal(format, args);
}
