// The fatal end of a pass: one message on standard error, with the reason the
// system gave for the failed call just before, then the process ends.
#include "failure.h"

#include <cerrno>
#include <cstring>

#include "settings/fatal.h"

void pass_failed(const char* format, ...)
{
    const int reason = errno;
    // Every message of a pass names one file: "Unable to read from %s\n",
    // "Unable to write to %s\n" or "Unable to write  to %s\n".
    std::va_list args;
    va_start(args, format);
    const char* name = va_arg(args, const char*);
    va_end(args);
    file_fatal(std::strncmp(format, "Unable to read", 14) != 0, name, reason, format);
}
