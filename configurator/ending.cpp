// How the configurator ends when something it cannot do without fails: the
// message on standard error, in a dialog too when asked for, status -1.
#include <cstdio>
#include <cstdlib>

#include "configurator/wrappers.h"

void (*fatal_dialog)(const char* message) = nullptr;

void end_program(const std::string& text)
{
    std::fputs(text.c_str(), stderr);
    if (fatal_dialog != nullptr) {
        std::fflush(stderr);
        fatal_dialog(text.c_str());
    }
    std::exit(-1);
}

void end_if_failed(const read_result& r)
{
    if (!r.ok)
        end_program(message_with_reason(r.message, r.reason));
}

void end_if_failed(const switch_result& r)
{
    if (r.status == switch_status::failed)
        end_program(message_with_reason(r.message, r.reason));
}
