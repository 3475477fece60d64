// convert_pattern: letters to channel codes.
#include "swizzle/pattern.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>

namespace {

std::array<int, 4> codes_of(const char* text)
{
    pattern_codes pattern = {};
    // strnlen stops the copy at the array's size, so "aGbRrrr" counts only as far as "aGbR". A
    // shorter text leaves zero bytes behind it, and convert_pattern turns those into 0, plain red,
    // as for "gb".
    memcpy(pattern, text, strnlen(text, sizeof pattern));
    convert_pattern(pattern);
    // Widened to int, so that a mismatch prints numbers, not control characters.
    return {pattern[0], pattern[1], pattern[2], pattern[3]};
}

TEST(ConvertPattern, LettersGiveTheirCodesAndAnythingElseRed)
{
    struct pattern_case {
        const char* text;
        std::array<int, 4> codes;
    } cases[] = {
        {"rgba", {0, 1, 2, 3}}, {"RGBA", {4, 5, 6, 7}}, {"bgrA", {2, 1, 0, 7}},    {"x9 .", {0, 0, 0, 0}},
        {"gb", {1, 2, 0, 0}},   {"", {0, 0, 0, 0}},     {"aGbRrrr", {3, 5, 2, 4}},
    };
    for (const pattern_case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(codes_of(c.text), c.codes);
    }
}

} // namespace
