// Tests of the cutting line helpers: where they cut and what they return.
#include "configfile/lines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Pins the exact cut points of helpers that split a line by writing into it: a table checks single
// calls, loops check calls in sequence, and further tests compare the helpers with marker_start,
// chomped and next_word, which leave the text uncut. Inputs are copied into writable buffers
// before a helper sees them, so tables and literals stay intact. Result separates null, which ends
// a word walk, from a pointer at the terminator, which still delivers a last word.
enum class Result { Text, AtEnd, Null };

// front is what the buffer reads as up to its first NUL after the call, so an uncut line has front
// equal to input.
struct cut_case {
    char* (*cut)(char*);
    std::string input;
    std::string front;
    Result kind;
    std::string result; // for Result::Text
};

char* call_next_parm(char* s)
{
    return next_parm(s);
}
char* call_pre(char* s)
{
    return xml_pre_chomp_comment(s);
}
char* call_chomp_comment(char* s)
{
    return xml_chomp_comment(s);
}

// The opener takes five characters whatever they are: "<!DOCTYPE x>" loses "<!DOC" and leaves
// "TYPE x>". Too short a tail, as in "ab<!-", is left uncut. For the closer the last one counts,
// so "x --> y -->" keeps its first.
const cut_case CUT_CASES[] = {
    {call_next_parm, "config_file settings.xml", "config_file", Result::Text, "settings.xml"},
    {call_next_parm, "desc 800x600 Eight hundred by six hundred", "desc", Result::Text,
     "800x600 Eight hundred by six hundred"},
    {call_next_parm, "endheader", "endheader", Result::AtEnd, ""},
    {call_next_parm, "", "", Result::Null, ""},
    {call_next_parm, "a  b", "a", Result::Text, " b"},
    {call_next_parm, " x", "", Result::Text, "x"},
    {call_next_parm, "a\tb", "a\tb", Result::AtEnd, ""},
    {call_pre, "<!-- #end -->", "", Result::Text, "#end -->"},
    {call_pre, "<a/> <!-- note -->", "<a/> ", Result::Text, "note -->"},
    {call_pre, "<a/><b/>", "<a/><b/>", Result::AtEnd, ""},
    {call_pre, "<!--", "", Result::AtEnd, ""},
    {call_pre, "<!DOCTYPE x>", "", Result::Text, "TYPE x>"},
    {call_pre, "ab<!-", "ab<!-", Result::AtEnd, ""},
    {call_pre, "ab<!-- x", "ab", Result::Text, "x"},
    {call_chomp_comment, "#end -->", "#end", Result::Text, ""},
    {call_chomp_comment, "#end-->", "#end", Result::Text, ""},
    {call_chomp_comment, "note --> <a/>", "note", Result::Text, " <a/>"},
    {call_chomp_comment, "x --> y -->", "x --> y", Result::Text, ""},
    {call_chomp_comment, "-->abc", "", Result::Text, "abc"},
    {call_chomp_comment, "a-->", "a-->", Result::AtEnd, ""},
    {call_chomp_comment, "a-b>cd", "a-b>cd", Result::AtEnd, ""},
    {call_chomp_comment, "", "", Result::Text, ""},
};

class CutCases : public ::testing::TestWithParam<cut_case> {};

TEST_P(CutCases, CutsInPlaceAndReturnsTheRest)
{
    const cut_case& c = GetParam();
    std::vector<char> buffer(c.input.begin(), c.input.end());
    buffer.push_back('\0');
    char* line = buffer.data();
    char* result = c.cut(line);

    EXPECT_EQ(std::string(line), c.front) << "input: " << c.input;
    switch (c.kind) {
    case Result::Null:
        EXPECT_EQ(result, nullptr);
        break;
    case Result::AtEnd:
        // Comparing addresses proves that the pointer stands on the line's own terminator; an
        // empty string elsewhere would not pass.
        EXPECT_EQ(result, line + c.input.size()) << "input: " << c.input;
        break;
    case Result::Text:
        // ASSERT leaves the test here, because building a string from null below would be
        // undefined.
        ASSERT_NE(result, nullptr);
        EXPECT_GE(result, line);
        EXPECT_LE(result, line + c.input.size());
        EXPECT_EQ(std::string(result), c.result) << "input: " << c.input;
        break;
    }
}

// Names follow the row index, so inserting a row renames the cases after it.
INSTANTIATE_TEST_SUITE_P(Cases, CutCases, ::testing::ValuesIn(CUT_CASES),
                         [](const auto& test) { return "case" + std::to_string(test.index); });

// The first character of the marker text as the rewriter takes it: behind
// the opener xml_pre_chomp_comment finds, or the line's first character when
// it finds none or nothing behind it.
char first_of_marker_text(std::string line)
{
    char* marker = xml_pre_chomp_comment(line.data());
    // A cut at column 0 has already put a NUL in line[0], so "<!-- " gives '\0', while "a<!-- "
    // still gives 'a'.
    return marker[0] == '\0' ? line[0] : marker[0];
}

// marker_start tells without cutting what xml_pre_chomp_comment would cut out.
TEST(MarkerStart, AgreesWithThePreChompHelper)
{
    const struct {
        const char* line;
        char first;
    } cases[] = {
        {"", '\0'},
        {"#low", '#'},
        {"<!-- #low -->", '#'},
        {"<!-- ", '\0'},
        {"<!--", '\0'},
        {"<!", '\0'},
        {"<!--#x", 'x'},
        {"<!---#x", '#'},
        {"  <!-- #low high --> <n/>", '#'},
        {"<a/><!-- #high -->", '#'},
        {"a<!--", 'a'},
        {"a<!-- ", 'a'},
        {"ab<!-", 'a'},
        {"abc<!", 'a'},
        {"<", '<'},
        {"a<!b", 'a'},
        {"x!<!-- #y", '#'},
        {"<a<!-- #y", '#'},
        {"!!!!!", '!'},
        {"<!<!-- #x", '-'},
        {"#end -->", '#'},
        {"text <!-- note --> <!-- #set", 'n'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(marker_start(c.line, std::strlen(c.line)), c.first);
        EXPECT_EQ(first_of_marker_text(c.line), c.first);
    }
}

TEST(NextParm, WalksEveryWordOnceThenNull)
{
    char line[] = "one two  four";
    std::vector<std::string> words;
    char* rest = line;
    // The condition cuts word before the body stores it. After "four" rest is at the terminator,
    // and the next call on that empty text returns null; the double space yields the empty word.
    for (char* word = rest; (rest = next_parm(word)) != nullptr; word = rest)
        words.push_back(word);
    EXPECT_EQ(words, (std::vector<std::string>{"one", "two", "", "four"}));
}

TEST(Chomp, StripsLineEndsAndBlanksOnly)
{
    struct {
        std::string input, expected;
    } cases[] = {
        {"columns 3 \r\n", "columns 3"},
        {"a\t\n", "a\t"},
        {" \r\n", ""},
        {"\n\n \r", ""},
        {"", ""},
        {"keep", "keep"},
        {" lead", " lead"},
    };
    for (const auto& c : cases) {
        std::vector<char> buffer(c.input.begin(), c.input.end());
        buffer.push_back('\0');
        chomp(buffer.data());
        EXPECT_EQ(std::string(buffer.data()), c.expected) << "input: " << c.input;
    }
}

// The byte-string forms cut where the helpers cut, and a NUL byte is one more
// byte of its word for them.
TEST(ByteForms, CutWhereTheHelpersCut)
{
    for (std::string line : {"one two  four", " lead", "a\tb c", "", "last ", "x \r\n", " \r\n"}) {
        SCOPED_TRACE(line);
        std::vector<std::string> by_helper, by_view;
        std::string chomped_line = line;
        chomp(chomped_line.data());
        // chomp shortens the text but not the string's size, so the comparison goes through
        // c_str(), which stops at the new NUL.
        EXPECT_EQ(chomped(line), chomped_line.c_str());
        std::string cut = line;
        char* rest = cut.data();
        for (char* word = rest; (rest = next_parm(word)) != nullptr; word = rest)
            by_helper.push_back(word);
        // The view reads line itself, which is still whole because the helpers cut only copies.
        std::string_view text = line, word;
        while (next_word(&text, &word))
            by_view.emplace_back(word);
        EXPECT_EQ(by_view, by_helper);
    }
    // The explicit length 8 keeps the embedded NULs in the view. chomped drops the final blank and
    // '\r', leaving 6 bytes, and stops at the NUL before them.
    std::string_view text("a\0b c\0 \r", 8), word;
    EXPECT_EQ(chomped(text), std::string_view("a\0b c\0", 6));
    ASSERT_TRUE(next_word(&text, &word));
    EXPECT_EQ(word, std::string_view("a\0b", 3));
}

} // namespace
