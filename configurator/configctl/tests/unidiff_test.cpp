// The unified diff against what diff -u prints for the same two files.
#include "unidiff.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/process.h"
#include "testing/testsupport.h"

namespace {

// diff -u on the two texts, with the file header lines given without timestamps.
std::string diff_u(const std::string& before, const std::string& after)
{
    temp_dir t;
    write_file(t / "a", before);
    write_file(t / "b", after);
    child_result r = run_program("/usr/bin/diff", {"diff", "-u", "a", "b"}, in_dir(t.path));
    // Equal files make diff print nothing, not even headers; without this return the header lines
    // below would be added to an empty diff.
    if (r.out.empty())
        return "";
    // Skips diff's own two header lines, which carry timestamps, by going past the second line
    // feed; the rest begins at the first @@.
    const std::size_t body = r.out.find('\n', r.out.find('\n') + 1) + 1;
    return "--- a/x.xml\n+++ b/x.xml\n" + r.out.substr(body);
}

std::string numbered(int from, int to, const std::string& tag = "")
{
    std::string text;
    for (int i = from; i <= to; ++i)
        text += "line " + std::to_string(i) + tag + "\n";
    return text;
}

TEST(UnifiedDiff, AgreesWithDiffU)
{
    struct {
        const char* what;
        std::string before, after;
    } cases[] = {
        {"equal texts", numbered(1, 5), numbered(1, 5)},
        {"first line", numbered(1, 9), "first\n" + numbered(2, 9)},
        {"last line", numbered(1, 9), numbered(1, 8) + "last\n"},
        {"changes six lines apart share a hunk", numbered(1, 20),
         numbered(1, 4) + "x\n" + numbered(6, 11) + "y\n" + numbered(13, 20)},
        {"changes seven lines apart make two hunks", numbered(1, 20),
         numbered(1, 4) + "x\n" + numbered(6, 12) + "y\n" + numbered(14, 20)},
        {"a run of changed lines", numbered(1, 12),
         numbered(1, 3) + numbered(4, 7, " new") + numbered(8, 12)},
        {"a line moved inside a run", "a\nb\nc\nd\ne\n", "a\nc\nX\nd\ne\n"},
        {"last line gains its line feed", numbered(1, 4) + "end", numbered(1, 4) + "end\n"},
        {"carriage returns dropped", "a\r\nb\r\nc\r\n", "a\nb\nc\n"},
        {"one-line file", "x\n", "y\n"},
        {"empty before", "", "a\nb\n"},
        {"worked click", "<!-- #low\n<d l='1'/>\n#end -->\n<!-- #high -->\n<d l='3'/>\n<!-- #end -->\n",
         "<!-- #low -->\n<d l='1'/>\n<!-- #end -->\n<!-- #high\n<d l='3'/>\n#end -->\n"},
    };
    // The expected text comes from running diff on the same pair, so ranges, context and the mark
    // for a missing last line feed must agree byte for byte.
    for (const auto& c : cases)
        EXPECT_EQ(unified_diff(c.before, c.after, "x.xml"), diff_u(c.before, c.after)) << c.what;
}

} // namespace
