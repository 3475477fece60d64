// NewString: the heap copy of a piece of a line that must outlive the line.
#include "settings/lines.h"
#include "i18n/i18n.h"

#include "settings/read_result.h"

#include <cstdlib>
#include <cstring>

char* NewString(const char* text)
{
    std::size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy == nullptr)
        throw memory_exhausted{_("Out of Memory\n")};
    std::memcpy(copy, text, n);
    return copy;
}
