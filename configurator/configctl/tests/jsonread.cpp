// A small recursive-descent JSON reader.
#include "jsonread.h"

#include <stdexcept>

namespace {

// Parses a document by recursive descent and builds its plain form on the way. All methods share
// the cursor i, which only moves forward; value() calls string() for texts and keys and itself for
// nested members, and any mismatch goes to bad(), which throws with the cursor's position.
// parse_json starts at value() and then demands the end of the text, so {"a": [null]} comes back
// as {<a>=[null]}.
struct reader {
    const std::string& s;
    std::size_t i = 0;

    [[noreturn]] void bad(const char* what)
    {
        throw std::runtime_error(std::string(what) + " at " + std::to_string(i));
    }
    void blanks()
    {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\t' || s[i] == '\r'))
            ++i;
    }
    void expect(char c)
    {
        blanks();
        if (i >= s.size() || s[i] != c)
            bad("expected a different character");
        ++i;
    }
    // Four hex digits reach at most FFFF, so three bytes are the longest form needed. Code point
    // E9 takes the middle branch: C0 | 3 and 80 | 29 give C3 A9.
    static void put_utf8(std::string* out, unsigned long cp)
    {
        if (cp < 0x80) {
            *out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            *out += static_cast<char>(0xC0 | (cp >> 6));
            *out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *out += static_cast<char>(0xE0 | (cp >> 12));
            *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    std::string string()
    {
        expect('"');
        std::string out;
        while (i < s.size() && s[i] != '"') {
            const unsigned char c = static_cast<unsigned char>(s[i++]);
            if (c < 0x20)
                bad("raw control character");
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (i >= s.size())
                bad("cut escape");
            const char e = s[i++];
            // The two strings run in parallel: n stands at index 5 in the first, and index 5 of
            // the second is the line feed.
            const std::string simple = "\"\\/bfnrt", meaning = "\"\\/\b\f\n\r\t";
            if (simple.find(e) != std::string::npos) {
                out += meaning[simple.find(e)];
            } else if (e == 'u' && i + 4 <= s.size()) {
                put_utf8(&out, std::stoul(s.substr(i, 4), nullptr, 16));
                i += 4;
            } else {
                bad("unknown escape");
            }
        }
        // The loop also stops at the end of the text, so this is where an unterminated string is
        // refused.
        expect('"');
        return "<" + out + ">";
    }
    std::string value()
    {
        blanks();
        if (i >= s.size())
            bad("no value");
        if (s[i] == '"')
            return string();
        if (s.compare(i, 4, "null") == 0) {
            i += 4;
            return "null";
        }
        const bool object = s[i] == '{';
        if (!object && s[i] != '[')
            bad("unexpected value");
        const char close = object ? '}' : ']';
        ++i;
        std::string out(1, object ? '{' : '[');
        blanks();
        // The empty container is settled before the loop, so that after a comma another member
        // must follow: [null,] fails when value() meets the bracket.
        if (i < s.size() && s[i] == close) {
            ++i;
            return out + close;
        }
        for (;;) {
            if (object) {
                out += string();
                expect(':');
                out += "=";
            }
            out += value();
            blanks();
            if (i < s.size() && s[i] == ',') {
                ++i;
                out += ",";
                continue;
            }
            expect(close);
            return out + close;
        }
    }
};

} // namespace

std::string parse_json(const std::string& text)
{
    reader r{text};
    std::string v = r.value();
    r.blanks();
    // Blanks after the value are allowed, such as a final line feed; a second value is not.
    if (r.i != text.size())
        r.bad("text after the document");
    return v;
}
