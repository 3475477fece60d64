// The one way a fatal problem ends the process.
#include "settings/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "settings/filehandle.h"

// Ends the process through end_with, which prints the message, hands it to the show hook if one is
// set, and exits. The other functions only build the text: vfatal and fatal from a printf format,
// file_fatal from a file name and reason. All read FATAL_EXIT when the problem occurs, so a
// program must set it beforehand.
fatal_exit FATAL_EXIT = {"", -1};

namespace {

[[noreturn]] void end_with(const std::string& message)
{
    std::fputs(FATAL_EXIT.prefix, stderr);
    std::fputs(message.c_str(), stderr);
    if (FATAL_EXIT.show != nullptr) {
        std::fflush(stderr);
        FATAL_EXIT.show(message.c_str());
    }
    std::exit(FATAL_EXIT.status);
}

std::string formatted(const char* format, std::va_list args)
{
    // Measuring the length uses up args, so the second pass needs its own copy.
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

} // namespace

void vfatal(const char* format, std::va_list args)
{
    end_with(formatted(format, args));
}

void fatal(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    vfatal(format, args);
}

void file_fatal(bool writing, const char* name, int reason, const char* message)
{
    if (FATAL_EXIT.own_file_words) {
        if (reason == NOT_REGULAR_FILE)
            end_with(std::string(name) + " is not a regular file\n");
        end_with((writing ? "cannot write " : "cannot read ") + std::string(name)
                 + (reason != 0 ? ": " + reason_text(reason) : std::string()) + "\n");
    }
    // The extra character holds snprintf's terminator, which pop_back removes: "No %s\n" with
    // "a.txt" takes 10, then leaves 9.
    std::string text(std::snprintf(nullptr, 0, message, name) + 1, '\0');
    std::snprintf(text.data(), text.size(), message, name);
    text.pop_back();
    if (reason != 0)
        text += "  (" + reason_text(reason) + ")\n";
    end_with(text);
}
