// The fatal end of a pass: one message on standard error, exit status -1.
#include "failure.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void pass_failed(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::exit(-1);
}
