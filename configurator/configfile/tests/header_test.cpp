// Tests of the header scanner: which pieces of a file are header lines, their
// keyword and rest, where the header ends; the same from a text, a descriptor
// and a stream.
#include "configfile/header.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "testing/testsupport.h"

namespace {

// Every header line as "number:keyword|rest", one per line.
std::string dump(std::string* out, const header_line& h)
{
    return out->append(std::to_string(h.number) + ":" + std::string(h.keyword) + "|" + std::string(h.rest)
                       + "\n");
}

std::string scan_text(const std::string& text)
{
    std::string out;
    scan_header_text(text, [&out](const header_line& h) { dump(&out, h); });
    return out;
}

// The same file scanned on a descriptor and on a stream; both must read it
// as the text scanner does.
void expect_same_from_file(const std::string& text, const std::string& expected)
{
    temp_dir dir;
    write_file(dir / "settings.xml", text);
    std::string from_fd, from_stream;
    const int fd = open((dir / "settings.xml").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(scan_header(fd, [&from_fd](const header_line& h) { dump(&from_fd, h); }));
    close(fd);
    std::FILE* stream = std::fopen((dir / "settings.xml").c_str(), "r");
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(scan_header(stream, [&from_stream](const header_line& h) { dump(&from_stream, h); }));
    std::fclose(stream);
    EXPECT_EQ(from_fd, expected);
    EXPECT_EQ(from_stream, expected);
}

struct scan_case {
    const char* name;
    std::string text;
    std::string lines;
};

const std::string NUL(1, '\0');
const std::string PIECE_OF_X(HEADER_PIECE, 'x');

const scan_case SCAN_CASES[] = {
    {"example_header_ends_at_endheader",
     "<!--\n#groups Resolution Detail\n#cat Detail low high\n#set Detail high\n#desc low Small\n"
     "## a note\n#endheader\n-->\n#set Detail low\n",
     "2:groups|Resolution Detail\n3:cat|Detail low high\n4:set|Detail high\n5:desc|low "
     "Small\n7:endheader|\n"},
    {"opener_forms",
     "<!-- #groups A B -->\n<!--#x\n<!-- ##note\n<abcd#set A 1\n<!--\n<!-- \n<!-- #\n<#\n<?xml "
     "version=\"1.0\"?>\n",
     "1:groups|A B -->\n4:set|A 1\n7:|\n"},
    {"keywords_are_words_as_written", "# groups A\n#Groups B\n#groupsX C\n#\n#endheader -->\n#groups D\n",
     "1:|groups A\n2:Groups|B\n3:groupsX|C\n4:|\n5:endheader|-->\n"},
    {"indented_lines_are_no_header_lines", " #groups A\n\t#groups B\n  <!-- #groups C\n", ""},
    {"line_ends_and_trailing_blanks_are_stripped", "#set A  very high \r\n#set B\r\n#cat\t\r\r\n",
     "1:set|A  very high\n2:set|B\n3:cat\t|\n"},
    {"no_endheader_reads_to_the_end", "#groups A\n<config>\n\n#set A 2", "1:groups|A\n4:set|A 2\n"},
    // The reader takes 1023 characters at a time, each piece a line of its own.
    {"second_piece_of_a_long_line", PIECE_OF_X + "#groups Z\n#set Z 1\n", "1:groups|Z\n2:set|Z 1\n"},
    {"long_header_line_is_cut", "#groups " + std::string(HEADER_PIECE - 8, 'a') + "#cat G b\n",
     "1:groups|" + std::string(HEADER_PIECE - 8, 'a') + "\n1:cat|G b\n"},
    {"line_of_1022_characters_comes_whole", "#groups " + std::string(HEADER_PIECE - 9, 'a') + "\n#set A 1\n",
     "1:groups|" + std::string(HEADER_PIECE - 9, 'a') + "\n2:set|A 1\n"},
    {"line_feed_alone_in_a_piece", "#groups " + std::string(HEADER_PIECE - 8, 'a') + "\n#set A 1\n",
     "1:groups|" + std::string(HEADER_PIECE - 8, 'a') + "\n2:set|A 1\n"},
    {"endheader_in_a_second_piece_ends_the_line_too",
     PIECE_OF_X + "#endheader " + std::string(HEADER_PIECE - 11, 'y') + "#set A 1\n#set A 2\n",
     "1:endheader|" + std::string(HEADER_PIECE - 11, 'y') + "\n"},
    // A file is read through a buffer of 64 KiB: pieces that straddle its end.
    {"pieces_beyond_the_read_buffer",
     std::string(HEADER_PIECE * 64, 'x') + "#groups " + std::string(HEADER_PIECE - 8, 'a')
         + "#set B 1\n#cat C c\n",
     "1:groups|" + std::string(HEADER_PIECE - 8, 'a') + "\n1:set|B 1\n2:cat|C c\n"},
    // NUL bytes are bytes of their words, but one among the five characters
    // passed over behind a '<' ends the line there for the reader.
    {"nul_bytes_stay_in_their_words", "#groups A" + NUL + "B C\n#endheader" + NUL + "\n#set" + NUL + " A 1\n",
     "1:groups|A" + NUL + "B C\n2:endheader" + NUL + "|\n3:set" + NUL + "|A 1\n"},
    {"nul_in_the_opener_is_no_header_line", "<!-" + NUL + " #groups A\n<!-- #groups B\n", "2:groups|B\n"},
};

void PrintTo(const scan_case& c, std::ostream* os)
{
    *os << c.name;
}

class ScanCases : public ::testing::TestWithParam<scan_case> {};

TEST_P(ScanCases, YieldsTheHeaderLinesTheReaderSees)
{
    const scan_case& c = GetParam();
    EXPECT_EQ(scan_text(c.text), c.lines);
    expect_same_from_file(c.text, c.lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanCases, ::testing::ValuesIn(SCAN_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ScanHeaderLine, TellsWhenTheHeaderHasEnded)
{
    std::string out;
    auto visit = [&out](const header_line& h) { dump(&out, h); };
    EXPECT_TRUE(scan_header_line(7, "", visit));
    EXPECT_TRUE(scan_header_line(8, "#endheaderX", visit));
    EXPECT_FALSE(scan_header_line(9, "<!-- #endheader -->", visit));
    EXPECT_EQ(out, "8:endheaderX|\n9:endheader|-->\n");

    // The kind is the keyword's, compared exactly.
    std::string kinds;
    scan_header_text("#groups\n#cat\n#set\n#desc\n#Set\n#set\t\n#\n#endheader\n",
                     [&kinds](const header_line& h) { kinds += std::to_string(static_cast<int>(h.kind)); });
    EXPECT_EQ(kinds, "01235554");
    EXPECT_FALSE(read_in_pieces(HEADER_PIECE - 1));
    EXPECT_TRUE(read_in_pieces(HEADER_PIECE));
}

TEST(ScanHeader, AReadErrorIsReported)
{
    temp_dir dir;
    const int fd = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(scan_header(fd, [](const header_line&) {}));
    close(fd);
    std::FILE* stream = std::fopen(dir.path.c_str(), "r");
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(scan_header(stream, [](const header_line&) {}));
    std::fclose(stream);
}

// What the model can hold of a line's rest: words with a NUL byte are left
// out, and a #set or #desc line with one gives nothing.
TEST(HeldRest, LeavesOutWordsWithNulBytes)
{
    const struct {
        const char* keyword;
        std::string rest;
        bool held;
        std::string expected;
    } cases[] = {
        {"groups", "A B", true, "A B"},
        {"groups", "A" + NUL + " B", true, "B"},
        {"cat", "G" + NUL + " a b", true, "a b"},
        {"groups", "A  " + NUL, true, "A"},
        {"groups", " " + NUL + " B", true, " B"},
        {"groups", "A\r " + NUL, true, "A"},
        {"groups", NUL, true, ""},
        {"set", "A x" + NUL, false, ""},
        {"desc", "low" + NUL + " text", false, ""},
        {"set", "A  x", true, "A  x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " " + c.rest);
        // The line's views point into the text, which must outlive them.
        const std::string text = "#" + std::string(c.keyword) + " " + c.rest;
        header_line line{};
        scan_header_text(text, [&line](const header_line& h) { line = h; });
        std::string rest = "unchanged";
        EXPECT_EQ(held_rest(line, &rest), c.held);
        EXPECT_EQ(rest, c.held ? c.expected : "unchanged");
    }
}

TEST(TakeSetting, CountsSetLinesAfterTheDeclarationTheLastOneWins)
{
    header_settings s;
    scan_header_text("#set A early\n#groups A B  C\n#set A 1\n#set A two words\n#set B\n#set C x\n#set D y\n"
                     "#set B 3"
                         + NUL + "\n#set\n",
                     [&s](const header_line& h) { take_setting(&s, h); });
    const std::map<std::string, std::string> expected{{"A", "two words"}, {"B", ""}, {"C", "x"}};
    EXPECT_EQ(s.settings, expected);
    EXPECT_EQ(s.declared, (std::set<std::string>{"A", "B", "", "C"}));
}

} // namespace
