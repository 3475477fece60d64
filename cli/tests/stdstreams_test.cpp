// The image tools' standard output checked at the end, whatever closed or
// filled it; configctl's own cases are among its program tests.
#include <gtest/gtest.h>

#include <string>

#include "testing/process.h"

namespace {

ChildResult shell(const std::string& command)
{
    return run_program("/bin/sh", {"/bin/sh", "-c", command});
}

TEST(StandardOutput, LostOutputOfTheImageToolsIsAFailure)
{
    for (const std::string tool : {"heightmap", "swizzle"}) {
        const std::string path = tool == "heightmap" ? HEIGHTMAP : SWIZZLE;
        ChildResult full = shell(path + " --version >/dev/full");
        EXPECT_EQ(full.status, 1) << tool;
        EXPECT_EQ(full.err, tool + ": standard output: No space left on device\n");
        ChildResult closed = shell(path + " --version >&-");
        EXPECT_EQ(closed.status, 1) << tool;
        EXPECT_EQ(closed.err, tool + ": standard output: Bad file descriptor\n");
        // A usage error writes nothing to the closed output and keeps its status.
        ChildResult usage = shell(path + " >&-");
        EXPECT_EQ(usage.status, 2) << tool;
        EXPECT_EQ(usage.err,
                  "usage: " + tool + (tool == "heightmap" ? " INPUT OUTPUT\n" : " INPUT OUTPUT PATTERN\n"));
    }
}

} // namespace
