// The Debian package as CPack makes it from this build tree: its files, its
// control fields and what lintian says of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "package_files.h"
#include "testing/process.h"
#include "testing/testsupport.h"
#include "lumencrest_tools/version.h"

namespace {

// Runs a program found on the search path, in the build tree.
child_result run(std::vector<std::string> argv)
{
    argv.insert(argv.begin(), "env");
    return run_program("/usr/bin/env", argv, in_dir(BUILD_DIR));
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The files of `dpkg-deb -c` as "MODE PATH", directories left out, each
// checked to belong to root.
std::vector<std::string> package_files(const std::string& listing)
{
    std::vector<std::string> files;
    for (const std::string& line : lines_of(listing)) {
        std::istringstream fields(line);
        std::string mode, owner, size, day, time, path;
        fields >> mode >> owner >> size >> day >> time >> path;
        EXPECT_EQ(owner, "root/root") << line;
        if (mode[0] != 'd')
            files.push_back(mode + " " + path.substr(path.rfind("./", 0) == 0 ? 2 : 0));
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The package names of a Depends field, without versions or alternatives' bars.
std::vector<std::string> depended_on(const std::string& field)
{
    std::vector<std::string> names;
    const std::regex name("(?:^|[,|]) *([a-z0-9][a-z0-9+.-]*)");
    for (std::sregex_iterator m(field.begin(), field.end(), name), end; m != end; ++m)
        names.push_back((*m)[1]);
    return names;
}

bool depends_on(const std::vector<std::string>& names, const std::string& pattern)
{
    const std::regex whole(pattern);
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return std::regex_match(n, whole); });
}

TEST(DebianPackage, HoldsTheInstalledFilesDependsOnItsLibrariesAndPassesLintian)
{
    temp_dir out;
    child_result built = run({CPACK_COMMAND_PATH, "-G", "DEB", "--config",
                              std::string(BUILD_DIR) + "/CPackConfig.cmake", "-B", out.path});
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    const std::string arch = lines_of(run({"dpkg", "--print-architecture"}).out).at(0);
    const std::string deb = out / ("lumencrest-tools_" LC_VERSION "_" + arch + ".deb");
    ASSERT_TRUE(file_exists(deb)) << built.out;

    EXPECT_EQ(package_files(run({"dpkg-deb", "-c", deb}).out), expected_files());

    EXPECT_EQ(run({"dpkg-deb", "-f", deb, "Package", "Version"}).out,
              "Package: lumencrest-tools\nVersion: " LC_VERSION "\n");
    // The description tells of every program the package installs.
    const std::string description = run({"dpkg-deb", "-f", deb, "Description"}).out;
    for (const char* program : {"configurator", "configctl", "heightmap", "swizzle"})
        EXPECT_NE(description.find(std::string(" ") + program + " "), std::string::npos) << program;
    const std::string depends = run({"dpkg-deb", "-f", deb, "Depends"}).out;
    const std::vector<std::string> names = depended_on(depends);
    // Debian renamed some libraries with a t64 suffix; either name will do.
    EXPECT_TRUE(depends_on(names, "libgtk-3-0(t64)?")) << depends;
    EXPECT_TRUE(depends_on(names, "libpng16-16(t64)?")) << depends;
    EXPECT_TRUE(depends_on(names, "less")) << depends;

    child_result lintian = run({"lintian", deb});
    std::vector<std::string> errors;
    for (const std::string& line : lines_of(lintian.out)) {
        if (line.rfind("E: ", 0) == 0)
            errors.push_back(line);
    }
    EXPECT_EQ(errors, std::vector<std::string>{}) << lintian.out;
    EXPECT_EQ(lintian.status, 0) << lintian.out << lintian.err;
}

} // namespace
