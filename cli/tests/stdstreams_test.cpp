// The image tools' standard output checked at the end, whatever closed or
// filled it; configctl's own cases are among its program tests.
#include <gtest/gtest.h>

#include <string>

#include "testing/process.h"

namespace {

child_result shell(const std::string& command)
{
    return run_program("/bin/sh", {"/bin/sh", "-c", command});
}

TEST(StandardOutput, LostOutputOfTheImageToolsIsAFailure)
{
    for (const std::string tool : {"heightmap", "swizzle"}) {
        const std::string path = tool == "heightmap" ? HEIGHTMAP : SWIZZLE;
        child_result full = shell(path + " --version >/dev/full");
        EXPECT_EQ(full.status, 1) << tool;
        EXPECT_EQ(full.err, tool + ": standard output: No space left on device\n");
        if (tool == "heightmap") {
            child_result help = shell(path + " --help >/dev/full");
            EXPECT_EQ(help.status, 1);
            EXPECT_EQ(help.err, "heightmap: standard output: No space left on device\n");
        }
        child_result closed = shell(path + " --version >&-");
        EXPECT_EQ(closed.status, 1) << tool;
        EXPECT_EQ(closed.err, tool + ": standard output: Bad file descriptor\n");
        // A usage error writes nothing to the closed output and keeps its status.
        child_result usage = shell(path + " >&-");
        EXPECT_EQ(usage.status, 2) << tool;
        EXPECT_EQ(usage.err, tool + ": missing operand\nTry '" + tool + " --help' for more information.\n");
    }
}

} // namespace
