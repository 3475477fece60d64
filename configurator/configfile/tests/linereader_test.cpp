// Tests of the line reader: whole lines of any length, from a descriptor and
// from a text, with every byte of a line kept.
#include "configfile/linereader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testing/testsupport.h"

namespace {

std::vector<std::string> all_lines(line_reader* reader)
{
    std::vector<std::string> lines;
    std::size_t size = 0;
    while (const char* line = next_line(reader, &size))
        lines.emplace_back(line, size);
    return lines;
}

// Lines longer than the read-ahead, a last line without its line feed, empty
// lines, carriage returns and NUL bytes, read alike from a file and a text.
TEST(LineReader, ReadsWholeLinesFromEverySource)
{
    const std::string nul(1, '\0');
    const std::string very_long(300000, 'v');
    const std::vector<std::string> expected{"", "a\r", "b" + nul + "c", very_long, "", "last"};
    const std::string text = "\na\r\nb" + nul + "c\n" + very_long + "\n\nlast";

    line_reader from_text = make_text_line_reader(text);
    EXPECT_EQ(all_lines(&from_text), expected);
    EXPECT_FALSE(from_text.failed);

    temp_dir dir;
    write_file(dir / "f", text);
    const int fd = open((dir / "f").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    line_reader from_fd = make_line_reader(fd);
    EXPECT_EQ(all_lines(&from_fd), expected);
    EXPECT_FALSE(from_fd.failed);
    close(fd);

    line_reader empty = make_text_line_reader("");
    EXPECT_TRUE(all_lines(&empty).empty());
    line_reader one_feed = make_text_line_reader("\n");
    EXPECT_EQ(all_lines(&one_feed), std::vector<std::string>{""});
}

TEST(LineReader, AReadErrorEndsTheLinesAndIsKept)
{
    temp_dir dir;
    const int fd = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    line_reader reader = make_line_reader(fd);
    EXPECT_TRUE(all_lines(&reader).empty());
    EXPECT_TRUE(reader.failed);
    close(fd);
}

} // namespace
