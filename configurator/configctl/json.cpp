// JSON strings: escapes for what JSON forbids raw, checked UTF-8 for the rest.
#include "json.h"

#include <cstdio>

namespace {

// Length of the well-formed UTF-8 sequence at s[i], or 0 when there is none.
std::size_t utf8_length(const std::string& s, std::size_t i)
{
    // Plain char may be signed, and then a byte such as 0xE2 would compare as negative and miss
    // every range below.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    std::size_t n;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    // The lead bytes skip 0x80 to 0xC1: those up to 0xBF only continue a sequence, and 0xC0 and
    // 0xC1 could only start overlong forms.
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0)
            low = 0xA0; // overlong
        if (b == 0xED)
            high = 0x9F; // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        // 0xF0 followed by less than 0x90 would be overlong, and 0xF4 followed by more than 0x8F
        // would lie beyond U+10FFFF.
        if (b == 0xF0)
            low = 0x90;
        if (b == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // The size test comes first, so neither this line nor the loop reads past the text when a
    // sequence is cut off.
    if (i + n > s.size() || byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < n; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    }
    return n;
}

} // namespace

std::string json_string(const std::string& text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t n = utf8_length(text, i);
            out += n > 0 ? text.substr(i, n) : "\xEF\xBF\xBD";
            // A bad byte is skipped alone, so reading resumes at the very next one: E2 82 41 gives
            // two U+FFFD and then "A".
            i += n > 0 ? n : 1;
            continue;
        }
        ++i;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}
