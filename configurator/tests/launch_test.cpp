// Tests of launch: which candidate directory is taken as the data directory,
// what is printed, and which directory becomes the current one.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "testing/process.h"

namespace {

namespace fs = std::filesystem;

// Expected paths are built from the resolved name, since a scratch directory reached through a
// symbolic link would otherwise differ from the path the probe prints. The path must exist
// already, or fs::canonical throws.
std::string canonical(const std::string& path)
{
    return fs::canonical(path).string();
}

// A game data directory with both marker files; Version.txt names the per-user directory.
void make_data_dir(const std::string& dir, const std::string& version = "")
{
    // The default version leaves Version.txt present but empty, which still counts as a marker
    // file and selects the default per-user name.
    make_dirs(dir);
    write_file(dir + "/setup.config", "config_file settings.xml\n");
    write_file(dir + "/Version.txt", version);
}

// Runs the probe as argv0 (a link to it is made where argv0 points when it has a directory).
child_result launch(const std::string& launch_dir, const std::string& argv0)
{
    std::string program = LAUNCH_PROBE;
    // A bare name has no directory to hold a link, so the probe is started from its own path and
    // sees only the bare name as argv0. With a directory, the link must not exist yet, because
    // create_symlink throws on an existing name.
    if (argv0.find('/') != std::string::npos) {
        make_dirs(fs::path(argv0).parent_path().string());
        fs::create_symlink(LAUNCH_PROBE, argv0);
        program = argv0;
    }
    return run_program(program, {argv0}, in_dir(launch_dir));
}

// An empty found stands for a search without success: the first line is then left out, while the
// other two are still expected.
std::string probe_output(const std::string& found, const std::string& origpath, const std::string& cwd)
{
    std::string out;
    if (!found.empty())
        out = "Found data in " + found + "\n";
    return out + "origpath=" + origpath + "\ncwd=" + cwd + "\n";
}

// Reads the user database and not HOME, so a changed environment does not shift the expected
// directory.
std::string home_dir()
{
    return getpwuid(getuid())->pw_dir;
}

// Why launch cannot enter the user's home directory here (such as nobody's
// /nonexistent), or empty when it can.
std::string why_no_home()
{
    // Write permission matters as well as entry, because one test makes a directory below home.
    if (!fs::is_directory(home_dir()) || access(home_dir().c_str(), W_OK | X_OK) != 0)
        return "the home directory " + home_dir() + " is missing or not the user's own";
    return "";
}

TEST(Launch, StartedInsideTheDataDirectory)
{
    temp_dir t;
    const std::string data = canonical(t.path) + "/game";
    // Only the first word, an absolute path, names the per-user directory; "4.2 release" must be
    // ignored.
    make_data_dir(data, data + "/user 4.2 release\n");
    make_dirs(data + "/user");
    child_result r = launch(data, "configurator");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, probe_output(data, data, data + "/user"));
    EXPECT_EQ(r.err, "");
}

TEST(Launch, LaunchDirectoryCandidatesComeBeforeTheProgramDirectory)
{
    if (const std::string why = why_no_home(); !why.empty())
        GTEST_SKIP() << why;
    temp_dir t;
    const std::string root = canonical(t.path);
    // Both data4.x, a sibling of the launch directory, and the program's own bin are complete data
    // directories, so the order of the search alone decides the result.
    make_data_dir(root + "/data4.x");
    make_data_dir(root + "/bin");
    make_dirs(root + "/run");
    child_result r = launch(root + "/run", root + "/bin/configurator");
    EXPECT_EQ(r.out, probe_output(root + "/data4.x", root + "/data4.x", home_dir()));
}

TEST(Launch, MissingCandidateLooksInTheBaseDirectory)
{
    temp_dir t;
    const std::string root = canonical(t.path);
    // An absolute per-user name keeps the home directory out of this test, so it needs no skip.
    make_data_dir(root + "/bin", root + "/home\n");
    make_dirs(root + "/run");
    make_dirs(root + "/home");
    // The launch directory holds setup.config only, so it is passed over.
    write_file(root + "/run/setup.config", "config_file x\n");
    child_result r = launch(root + "/run", root + "/bin/configurator");
    EXPECT_EQ(r.out, probe_output(root + "/bin", root + "/bin", root + "/home"));
}

TEST(Launch, BackslashSeparatesToo)
{
    temp_dir t;
    const std::string root = canonical(t.path);
    // The backslash is part of the directory's name on disk. The base directory is argv0 cut
    // behind its last separator, and here that separator stays in the result: "/a/b\configurator"
    // gives "/a/b\".
    make_data_dir(root + "/a/b\\", root + "/home\n");
    make_dirs(root + "/home");
    make_dirs(root + "/run");
    // The probe is run directly because launch splits at "/" only and would make a link called
    // "b\configurator" in /a.
    child_result r = run_program(LAUNCH_PROBE, {root + "/a/b\\configurator"}, in_dir(root + "/run"));
    EXPECT_EQ(r.out, probe_output(root + "/a/b\\", root + "/a/b\\", root + "/home"));
}

TEST(Launch, NothingFoundKeepsTheBaseDirectory)
{
    if (const std::string why = why_no_home(); !why.empty())
        GTEST_SKIP() << why;
    temp_dir t;
    const std::string root = canonical(t.path);
    make_dirs(root + "/run");
    child_result bare = run_program(LAUNCH_PROBE, {"configurator"}, in_dir(root + "/run"));
    EXPECT_EQ(bare.out, probe_output("", root + "/run", home_dir()));

    // Cutting at the leading slash must leave "/" and not an empty path. Calling launch here would
    // try to make a link in the root directory.
    child_result top = run_program(LAUNCH_PROBE, {"/configurator"}, in_dir(root + "/run"));
    EXPECT_EQ(top.out, probe_output("", "/", home_dir()));
}

TEST(Launch, PerUserNameIsTheFirstWordOfVersionTxt)
{
    if (const std::string why = why_no_home(); !why.empty())
        GTEST_SKIP() << why;
    // "@" stands for the scratch root, unknown until the loop runs: "@user 4.2\n" becomes the root
    // followed by "/user 4.2\n", whose first word is the existing user directory. A blank or line
    // feed in front gives an empty first word, and "@missing" names no existing directory; both
    // end at the default.
    struct {
        std::string version;
        std::string cwd_below_root; // empty: the default name, so the home directory
    } cases[] = {
        {"@user 4.2\n", "/user"}, {"@user\tnext\n", "/user"}, {"@user", "/user"},
        {"\n@user\n", ""},        {" @user\n", ""},           {"", ""},
        {"@missing 1\n", ""},
    };
    for (const auto& c : cases) {
        temp_dir t;
        const std::string root = canonical(t.path);
        std::string version = c.version;
        const auto at = version.find('@');
        if (at != std::string::npos)
            version.replace(at, 1, root + "/");
        make_data_dir(root + "/game", version);
        make_dirs(root + "/user");
        child_result r = launch(root + "/game", "configurator");
        // The default depends on the machine: the default directory below home if it is there,
        // else home itself.
        const std::string default_dir =
            fs::is_directory(home_dir() + "/.lumencrest") ? home_dir() + "/.lumencrest" : home_dir();
        const std::string cwd = c.cwd_below_root.empty() ? default_dir : root + c.cwd_below_root;
        EXPECT_EQ(r.out, probe_output(root + "/game", root + "/game", cwd)) << "Version.txt: " << c.version;
    }
}

TEST(Launch, VersionTxtOneLevelUpWhenNotInTheCurrentDirectory)
{
    temp_dir t;
    const std::string root = canonical(t.path);
    make_dirs(root + "/run");
    make_dirs(root + "/user");
    // There is no setup.config, so no data directory is reported, yet the per-user name is still
    // taken from the parent of the current directory.
    write_file(root + "/Version.txt", root + "/user\n");
    child_result r = run_program(LAUNCH_PROBE, {"configurator"}, in_dir(root + "/run"));
    EXPECT_EQ(r.out, probe_output("", root + "/run", root + "/user"));
}

TEST(Launch, RelativePerUserNameIsTakenBelowHome)
{
    if (const std::string why = why_no_home(); !why.empty())
        GTEST_SKIP() << why;
    // The directory is made in the real home, so the process id keeps simultaneous runs apart.
    const std::string name = ".lc-launch-test-" + std::to_string(getpid());
    const std::string user_dir = home_dir() + "/" + name;
    make_dirs(user_dir);
    temp_dir t;
    const std::string root = canonical(t.path);
    make_data_dir(root + "/game", name + " 1.0\n");
    child_result r = launch(root + "/game", "configurator");
    // Removed before the check, so a mismatch leaves nothing in the user's home.
    fs::remove(user_dir);
    EXPECT_EQ(r.out, probe_output(root + "/game", root + "/game", canonical(home_dir()) + "/" + name));
}

// A user that the user database does not know: the home directory comes from
// HOME, and without HOME the current directory stays where the search left it.
TEST(Launch, UnknownUserFallsBackToHomeVariable)
{
    if (const std::string why = why_no_other_user(); !why.empty())
        GTEST_SKIP() << why;
    const unsigned unknown_uid = 54321;
    // The test means nothing if this id happens to have an account.
    ASSERT_EQ(getpwuid(unknown_uid), nullptr);
    temp_dir t;
    const std::string root = canonical(t.path);
    // The probe runs under another id and must be able to enter the scratch root.
    chmod(root.c_str(), 0755);
    make_data_dir(root + "/game", "game-user 1.0\n");
    make_dirs(root + "/home/game-user");
    const std::string id = std::to_string(unknown_uid);
    // setpriv switches the ids and then starts env, which sets or removes HOME just before it
    // starts the probe.
    const std::vector<std::string> as_unknown = {"setpriv", "--reuid=" + id, "--regid=" + id,
                                                 "--clear-groups", "env"};

    std::vector<std::string> with_home = as_unknown;
    with_home.insert(with_home.end(), {"HOME=" + root + "/home", LAUNCH_PROBE});
    child_result r = run_program(SETPRIV, with_home, in_dir(root + "/game"));
    EXPECT_EQ(r.out, probe_output(root + "/game", root + "/game", root + "/home/game-user"));
    EXPECT_EQ(r.err, "");

    std::vector<std::string> without_home = as_unknown;
    without_home.insert(without_home.end(), {"-u", "HOME", LAUNCH_PROBE});
    r = run_program(SETPRIV, without_home, in_dir(root + "/game"));
    // A relative name has no base without HOME, so the data directory found by the search remains
    // current.
    EXPECT_EQ(r.out, probe_output(root + "/game", root + "/game", root + "/game"));
    EXPECT_EQ(r.err, "");
}

} // namespace
