// The failed result of a pass or a switch: the message, the file it names
// and the reason the system gave for the failed call just before.
#include "failure.h"

#include <cerrno>
#include <cstring>

switch_result failed_on(const char* format, const std::string& name)
{
    switch_result r;
    r.reason = errno;
    r.message = format + name + "\n";
    r.file = name;
    r.format = std::string(format) + "%s\n";
    r.writing = std::strncmp(format, "Unable to read", 14) != 0;
    return r;
}
