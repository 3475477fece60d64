// Tests of the checker on its own: it reads the header as the reader does,
// long lines in pieces and NUL bytes included.
#include "lint.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "testing/testsupport.h"

namespace {

// The whole report on text, as check prints it for a file named s.xml.
std::string check_text(const std::string& text)
{
    temp_dir dir;
    write_file(dir / "s.xml", text);
    const int fd = open((dir / "s.xml").c_str(), O_RDONLY);
    lint_report report;
    lint_settings(fd, &report);
    close(fd);
    char* printed = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&printed, &size);
    print_diagnostics(out, "s.xml", report);
    std::fclose(out);
    std::string result(printed, size);
    std::free(printed);
    return result;
}

const std::string PIECE(1023, 'x');
const std::string BLOCKS = "<!-- #a1 -->\n<!-- #end -->\n";

TEST(Lint, SeesTheHeaderLinesTheReaderSees)
{
    const struct {
        const char* name;
        std::string text;
        std::string report;
    } cases[] = {
        {"group_declared_again_in_a_later_piece",
         "#groups A\n#cat A a1\n" + PIECE + "#groups A\n#set A a1\n#endheader\n" + BLOCKS,
         "s.xml:3: warning: header line longer than 1022 characters is read in pieces\n"
         "s.xml:3: error: group 'A' is declared twice\n"},
        {"endheader_in_a_later_piece_ends_the_header",
         "#groups A\n#cat A a1\n#set A a1\n" + PIECE + "#endheader\n#set A nothing\n" + BLOCKS,
         "s.xml:4: warning: header line longer than 1022 characters is read in pieces\n"},
        {"nul_byte_in_the_opener_hides_the_line",
         "#groups A\n#cat A a1\n<!-" + std::string(1, '\0') + " #groups A\n#set A a1\n#endheader\n" + BLOCKS,
         ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(check_text(c.text), c.report) << c.name;
}

} // namespace
