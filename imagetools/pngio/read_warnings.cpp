// Which of libpng's reading warnings the user sees: those about the image
// and the chunks that shape it, not those about chunks the output drops.
#include "read_warnings.h"

#include <cstdio>
#include <cstring>

namespace {

bool ascii_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

bool warning_about_dropped_chunk(const char* message)
{
    for (int i = 0; i < 4; i++)
        if (!ascii_letter(message[i]))
            return false;
    if (std::strncmp(message + 4, ": ", 2) != 0)
        return false;
    const bool ancillary = message[0] >= 'a' && message[0] <= 'z';
    return ancillary && std::strncmp(message, "tRNS", 4) != 0;
}

void print_read_warning(png_structp, png_const_charp message)
{
    if (!warning_about_dropped_chunk(message))
        std::fprintf(stderr, "libpng warning: %s\n", message);
}
