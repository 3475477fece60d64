// The terminal form of names: which bytes are quoted, and how.
#include "terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TerminalText, QuotesControlsAndBrokenUtf8AndKeepsTheRest)
{
    const struct {
        std::string raw, shown;
    } cases[] = {
        {"plain words, tabs\tand\nline feeds", "plain words, tabs$'\\t'and\nline feeds"},
        {"\033[2J\033]0;t\a", "$'\\033'[2J$'\\033']0;t$'\\a'"},
        {std::string("nul\0del\x7f", 8), "nul$'\\000'del$'\\177'"},
        {"\b\v\f\r\x01\x1f", "$'\\b\\v\\f\\r\\001\\037'"},
        // UTF-8: letters stay; C1 controls, stray bytes, overlong forms,
        // surrogates, code points past U+10FFFF and cut sequences are quoted.
        {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xc2\xa0", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xc2\xa0"},
        {"\xc2\x9b"
         "1m",
         "$'\\302\\233'1m"},
        {"\x80\xff", "$'\\200\\377'"},
        {"\xc0\xaf\xe0\x80\xaf", "$'\\300\\257\\340\\200\\257'"},
        {"\xed\xa0\x80", "$'\\355\\240\\200'"},
        {"\xf4\x90\x80\x80", "$'\\364\\220\\200\\200'"},
        {"cut\xe2\x82", "cut$'\\342\\202'"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(terminal_text(c.raw), c.shown) << c.shown;
}

} // namespace
