// A translated pattern with its values filled in.
#include "i18n/i18n.h"

#include <cstddef>
#include <vector>

namespace {

// The number of a "%N$s" at PATTERN[i] (after the "%"), 0 for none; END is
// set past the "s".
std::size_t numbered(const std::string& pattern, std::size_t i, std::size_t* end)
{
    std::size_t n = 0, j = i;
    // The bound on n keeps a long number from overflowing: "%1234$s" stops at 123, finds "4" where
    // "$" must be, and counts as no number.
    while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && n < 100)
        n = n * 10 + static_cast<std::size_t>(pattern[j++] - '0');
    if (j == i || j + 1 >= pattern.size() || pattern[j] != '$' || pattern[j + 1] != 's')
        return 0;
    *end = j + 2;
    // "%0$s" also ends up as 0 here, so fill copies it unchanged.
    return n;
}

} // namespace

std::string fill(const char* pattern, std::initializer_list<std::string> values)
{
    const std::vector<std::string> given(values);
    const std::string p(pattern);
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < p.size();) {
        if (p[i] != '%' || i + 1 == p.size()) {
            out += p[i++];
            continue;
        }
        std::size_t end = 0;
        if (p[i + 1] == '%') {
            out += '%';
            i += 2;
        } else if (p[i + 1] == 's') {
            // A place without a value becomes empty text. Only plain "%s" moves next, so in "%2$s
            // %s" the second place still takes the first value.
            out += next < given.size() ? given[next] : std::string();
            ++next;
            i += 2;
        } else if (const std::size_t n = numbered(p, i + 1, &end); n != 0) {
            out += n <= given.size() ? given[n - 1] : std::string();
            i = end;
        } else {
            out += p[i++];
        }
    }
    return out;
}
