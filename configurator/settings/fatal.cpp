// The one way a fatal problem ends the process.
#include "settings/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <string>

fatal_exit FATAL_EXIT = {"", -1};

void vfatal(const char* format, std::va_list args)
{
    // The message is formatted again for the dialog: once to measure it, once to keep it.
    std::va_list measure, keep;
    va_copy(measure, args);
    va_copy(keep, args);
    std::fputs(FATAL_EXIT.prefix, stderr);
    std::vfprintf(stderr, format, args);
    if (FATAL_EXIT.show != nullptr) {
        std::fflush(stderr);
        const int length = std::vsnprintf(nullptr, 0, format, measure);
        std::string message(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
        std::vsnprintf(message.data(), message.size() + 1, format, keep);
        FATAL_EXIT.show(message.c_str());
    }
    va_end(measure);
    va_end(keep);
    std::exit(FATAL_EXIT.status);
}

void fatal(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    vfatal(format, args);
}
