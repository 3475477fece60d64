// The --version line of every program, whole: the same shared line, each
// with its own name.
#include <gtest/gtest.h>

#include <string>

#include "lumencrest_tools/version.h"
#include "testing/process.h"

namespace {

TEST(Version, EachProgramNamesItselfAndTheRelease)
{
    const struct {
        std::string name, path;
    } programs[] = {{"heightmap", HEIGHTMAP}, {"swizzle", SWIZZLE}, {"configctl", CONFIGCTL}};
    for (const auto& program : programs) {
        SCOPED_TRACE(program.name);
        child_result r = run_program(program.path, {program.name, "--version"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, program.name + " " LC_VERSION "\n");
        EXPECT_EQ(r.err, "");
    }
}

} // namespace
