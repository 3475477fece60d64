// The fatal end of a pass: one message on standard error, then the process ends.
#include "failure.h"

#include "fatal.h"

void pass_failed(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    vfatal(format, args);
}
