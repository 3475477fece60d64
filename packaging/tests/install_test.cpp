// The install rules as a packager uses them: `cmake --install` with DESTDIR
// into a scratch root, then every installed program run from there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/guisupport.h"
#include "package_files.h"
#include "pngtest/fixture_png.h"
#include "pngtest/png_chunks.h"
#include "testing/german.h"
#include "testing/process.h"
#include "testing/testsupport.h"
#include "lumencrest_tools/version.h"
#include "worked_example.h"

namespace {

namespace fs = std::filesystem;

// The longest wait for the window, generous for a busy machine.
constexpr double PATIENCE = 60;

// The build tree installed below a fresh scratch root with the prefix the
// Debian package uses.
struct staged_install {
    staged_install()
    {
        child_result r = run_program(
            "/usr/bin/env",
            {"env", "DESTDIR=" + root.path, CMAKE_COMMAND_PATH, "--install", BUILD_DIR, "--prefix", "/usr"},
            in_dir(BUILD_DIR));
        if (r.status != 0)
            throw std::runtime_error("cmake --install failed: " + r.out + r.err);
    }
    std::string bin(const std::string& program) const { return root / ("usr/bin/" + program); }
    temp_dir root;
};

TEST(Install, InstallsExactlyTheProgramsAndTheirDesktopFiles)
{
    staged_install installed;
    EXPECT_EQ(files_under(installed.root.path), expected_files());
}

// Below any other prefix zsh looks for completions in site-functions, not
// in the vendor-completions that Debian keeps for its packages.
TEST(Install, ZshCompletionGoesToSiteFunctionsOutsideUsr)
{
    temp_dir prefix;
    child_result r = run_program(
        CMAKE_COMMAND_PATH, {"cmake", "--install", BUILD_DIR, "--prefix", prefix.path}, in_dir(BUILD_DIR));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(file_exists(prefix / "share/zsh/site-functions/_configctl"));
    EXPECT_FALSE(fs::exists(prefix / "share/zsh/vendor-completions"));
    EXPECT_EQ(read_file(prefix / "share/bash-completion/completions/configctl"),
              read_file(COMPLETION_DIR "/configctl.bash"));
}

TEST(Install, ImageToolsRunFromTheInstalledTree)
{
    staged_install installed;
    temp_dir dir;
    write_fixture(dir / "normals.png", fixture_8bit(3, 2, 3, worked_source));

    child_result heightmap = run_program(installed.bin("heightmap"),
                                         {"heightmap", "normals.png", "heights.png"}, in_dir(dir.path));
    EXPECT_EQ(heightmap.status, 0);
    EXPECT_EQ(heightmap.out + heightmap.err, "");
    EXPECT_EQ(unfiltered_pixels(parse_png(read_file(dir / "heights.png"))), worked_result);

    child_result swizzle = run_program(installed.bin("swizzle"),
                                       {"swizzle", "normals.png", "swizzled.png", "bgR"}, in_dir(dir.path));
    EXPECT_EQ(swizzle.status, 0);
    EXPECT_EQ(swizzle.out + swizzle.err, "");
    EXPECT_EQ(unfiltered_pixels(parse_png(read_file(dir / "swizzled.png"))),
              (std::vector<unsigned char>{255, 127, 118, 255, 127, 138, 255, 127, 128, 255, 147, 128, 255,
                                          137, 118, 255, 117, 128}));

    for (const std::string program : {"heightmap", "swizzle"}) {
        child_result version = run_program(installed.bin(program), {program, "--version"}, in_dir(dir.path));
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, program + " " LC_VERSION "\n");
        EXPECT_EQ(version.err, "");
    }

    // The installed programs speak German from the installed catalogue.
    write_file(dir / "notes.txt", "no image\n");
    run_options german = in_dir(dir.path);
    german.env = german_environment();
    child_result not_png =
        run_program(installed.bin("swizzle"), {"swizzle", "notes.txt", "out.png", "rgba"}, german);
    EXPECT_EQ(not_png.status, 1);
    EXPECT_EQ(not_png.err, "swizzle: notes.txt: keine PNG-Datei\n");
}

// The installed configctl lists the example data exactly as the one in the
// build tree does, and names its version.
TEST(Install, ConfigctlRunsFromTheInstalledTree)
{
    staged_install installed;
    temp_dir home;
    auto list_with = [&](const std::string& program) {
        return run_program("/usr/bin/env",
                           {"env", "HOME=" + home.path, program, "--data", EXAMPLE_DATA, "list"},
                           in_dir(home.path));
    };
    child_result from_install = list_with(installed.bin("configctl"));
    EXPECT_EQ(from_install.status, 0);
    EXPECT_EQ(from_install.err, "");
    EXPECT_NE(from_install.out.find("Resolution"), std::string::npos);
    EXPECT_EQ(from_install.out, list_with(std::string(BUILD_DIR) + "/bin/configctl").out);

    child_result version =
        run_program(installed.bin("configctl"), {"configctl", "--version"}, in_dir(home.path));
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "configctl " LC_VERSION "\n");
}

// Debian's way: the best compression, and no file name or time stamp in
// the gzip header, so that two builds give the same bytes.
void expect_debian_gzip(const std::string& bytes)
{
    ASSERT_GT(bytes.size(), 10u);
    EXPECT_EQ(bytes.substr(0, 3), "\x1f\x8b\x08");
    EXPECT_EQ(bytes[3], 0) << "flags: a stored file name or comment";
    EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << "a time stamp";
    EXPECT_EQ(bytes[8], 2) << "not compressed with -9";
}

child_result show_man_page(const std::string& path)
{
    return run_program("/usr/bin/env", {"env", "MANPAGER=cat", "MANWIDTH=80", "man", "-l", path},
                       in_dir("/"));
}

TEST(Install, ManPagesAreCompressedAndShowAsWritten)
{
    staged_install installed;
    for (const std::string program : {"configurator", "configctl", "heightmap", "swizzle"}) {
        SCOPED_TRACE(program);
        const std::string page = installed.root / ("usr/share/man/man1/" + program + ".1.gz");
        expect_debian_gzip(read_file(page));
        child_result shown = show_man_page(page);
        EXPECT_EQ(shown.status, 0);
        EXPECT_EQ(shown.err, "");
        EXPECT_EQ(shown.out, show_man_page(std::string(SOURCE_DIR) + "/docs/man/" + program + ".1").out);
        EXPECT_NE(shown.out.find("\nNAME\n       " + program + " - "), std::string::npos);
    }
}

// The program's whole environment: the test's display and home, and the
// sanitizer settings of a sanitizer build. The configurator's settings model
// is never freed by design, so leak reports are left off for it.
std::vector<std::string> environment(const x_server& x, const std::string& home)
{
    std::vector<std::string> env = {"DISPLAY=" + x.display, "HOME=" + home, "PATH=/usr/bin:/bin",
                                    "NO_AT_BRIDGE=1"};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name))
            env.push_back(std::string(name) + "=" + value);
    }
    return env;
}

// The installed window, started by its bare name as the desktop entry starts
// it, on a copy of the example game data: it finds the data, and a key press
// in its first group rewrites the settings file.
TEST(Install, WindowRunsFromTheInstalledTreeOnTheExampleData)
{
    staged_install installed;
    temp_dir scratch;
    const std::string data = fs::canonical(scratch.path).string() + "/data";
    fs::copy(EXAMPLE_DATA, data, fs::copy_options::recursive);
    make_dirs(scratch / "home");
    const std::string settings = read_file(data + "/settings.xml");
    ASSERT_NE(settings.find("#set Resolution 1024x768\n"), std::string::npos);

    x_server x;
    child_process app;
    run_options options;
    options.cwd = data;
    options.env = environment(x, scratch / "home");
    // The window says there when its columns are up.
    const std::string log = scratch / "follow.log";
    options.env.push_back("LC_FOLLOW_LOG=" + log);
    options.own_environment = true;
    start_program(app, installed.bin("configurator"), {"configurator"}, options);
    std::string window;
    const bool shown = wait_until(
        [&] {
            child_result search = run_on_display(
                x, {"xdotool", "search", "--onlyvisible", "--name", "^Program Configuration - Lumencrest"});
            window = search.out.substr(0, search.out.find('\n'));
            return !window.empty() || has_ended(app);
        },
        PATIENCE);
    ASSERT_TRUE(shown && !window.empty()) << "no window; the program said: " << finish_child(app, 0).err;
    ASSERT_TRUE(wait_until([&] { return file_exists(log) && read_file(log) == "shown\n"; }, PATIENCE));

    // Focus reaches the first group's active button; Up picks the choice above it.
    run_on_display(x, {"xdotool", "windowfocus", "--sync", window});
    run_on_display(x, {"xdotool", "key", "Tab", "Up"});
    EXPECT_TRUE(wait_until(
        [&] {
            return read_file(data + "/settings.xml").find("#set Resolution 800x600\n") != std::string::npos;
        },
        PATIENCE));

    close_window(x, std::stoul(window));
    child_result r = finish_child(app, PATIENCE);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Found data in " + data + "\n");
    EXPECT_EQ(r.err, "");
}

} // namespace
