// JSON strings: what must be escaped is, and UTF-8 passes through whole.
#include "json.h"

#include <gtest/gtest.h>

namespace {

// Runs json_string over a table of raw texts and compares each result, outer quotes included, with
// the exact JSON expected. Rows range from the empty text through escapes and whole UTF-8 to
// malformed bytes.
TEST(JsonString, EscapesAndUtf8)
{
    // Each byte of a malformed sequence becomes its own U+FFFD: the cut E2 82 gives two. Length 9
    // keeps the NUL inside the string.
    struct {
        std::string text, json;
    } cases[] = {
        {"", "\"\""},
        {"plain text", "\"plain text\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\games\\", "\"C:\\\\games\\\\\""},
        {"tab\tline\nreturn\r", "\"tab\\tline\\nreturn\\r\""},
        {std::string("nul\0bell\x07", 9) + "\x1f", "\"nul\\u0000bell\\u0007\\u001f\""},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\x80", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\x80\""},
        {"latin-1 \xE9!", "\"latin-1 \xEF\xBF\xBD!\""},
        {"cut short \xE2\x82", "\"cut short \xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"overlong \xC0\xAF surrogate \xED\xA0\x80", "\"overlong \xEF\xBF\xBD\xEF\xBF\xBD surrogate "
                                                     "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"slash / and delete \x7f", "\"slash / and delete \x7f\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(json_string(c.text), c.json) << c.text;
}

} // namespace
