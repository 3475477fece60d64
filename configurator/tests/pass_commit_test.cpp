// Tests of how a pass commits its result, as one locked switch: symbolic
// links and permission bits survive, a read-only directory falls back to
// writing in place, a kill at any moment leaves the old or the new file, a
// full disk leaves the old one.
#include "configurator/wrappers.h"
#include "rewrite/rewrite.h"
#include "settings/datadir.h"
#include "settings/setupfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "testing/faults.h"
#include "testing/nobody.h"
#include "testing/testsupport.h"

namespace {

const std::string BEFORE = "<!-- #low -->\n<a/>\n<!-- #end -->\n";
const std::string DISABLED = "<!-- #low\n<a/>\n#end -->\n";

mode_t permission_bits(const std::string& path)
{
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

ino_t inode_of(const std::string& path)
{
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    return st.st_ino;
}

// The pass that disables low, on the settings file config with its
// temporary file temp.
switch_result disable_low(const std::string& config, const std::string& temp)
{
    return modconfig_pass(files_at(config, "/nonexistent", config, temp), pass_mode::disable, "low", "G");
}

// The configurator's own files, for the passes that end the program.
void use_files(std::string* config, std::string* temp)
{
    CONFIG.config_file = config->data();
    CONFIG.temp_file = temp->data();
    origconfig = false;
}

// The link and the chain behind it stay as they are; the file they end at is
// replaced and keeps its permission bits; no other file is left behind.
TEST(PassCommit, SymbolicLinksStayLinks)
{
    temp_dir dir;
    make_dirs(dir / "home");
    make_dirs(dir / "game");
    std::string real = dir / "game/real.xml";
    write_file(real, BEFORE);
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    ASSERT_EQ(symlink("../game/real.xml", (dir / "home/alias.xml").c_str()), 0);
    ASSERT_EQ(symlink("alias.xml", (dir / "home/settings.xml").c_str()), 0);
    std::string config = dir / "home/settings.xml", temp = dir / "home/settings.tmp";
    ASSERT_EQ(disable_low(config, temp).status, switch_status::switched);

    EXPECT_EQ(std::filesystem::read_symlink(config), "alias.xml");
    EXPECT_EQ(std::filesystem::read_symlink(dir / "home/alias.xml"), "../game/real.xml");
    EXPECT_EQ(read_file(real), DISABLED);
    EXPECT_EQ(permission_bits(real), 0640u);
    // The writers' lock stands beside the file the links end at.
    EXPECT_EQ(dir_entries(dir / "game"), (std::vector<std::string>{"real.xml", "real.xml.lock"}));
    EXPECT_EQ(dir_entries(dir / "home"),
              (std::vector<std::string>{"alias.xml", "settings.tmp", "settings.xml"}));
}

// Root rewriting a user's file leaves it the user's, with its set-id and
// sticky bits, so that the user can still write it afterwards.
TEST(PassCommit, OwnerAndSpecialBitsAreKept)
{
    temp_dir dir;
    std::string config = dir / "settings.xml", temp = dir / "settings.tmp";
    write_file(config, BEFORE);
    if (chown(config.c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "only root can give a file away";
    ASSERT_EQ(chmod(config.c_str(), 06604), 0);
    ASSERT_EQ(disable_low(config, temp).status, switch_status::switched);

    struct stat st;
    ASSERT_EQ(stat(config.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 06604u);
    EXPECT_EQ(read_file(config), DISABLED);
}

// A settings file that is no regular file is never read, so never replaced either.
TEST(PassCommit, DeviceIsRefusedAndLeftAsItIs)
{
    temp_dir dir;
    std::string config = dir / "settings.xml", temp = dir / "settings.tmp";
    if (mknod(config.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "only root can make the null device";
    int probe = open(config.c_str(), O_RDONLY);
    if (probe < 0)
        GTEST_SKIP() << "devices cannot be opened in " << dir.path;
    close(probe);
    use_files(&config, &temp);

    child_result r = run_in_child(dir.path, [] { DisableSetting("low", "G"); });
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Unable to read from " + config + "\n  (not a regular file)\n");
    struct stat st;
    ASSERT_EQ(stat(config.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(st.st_rdev, makedev(1, 3));
    EXPECT_EQ(dir_entries(dir.path), (std::vector<std::string>{"settings.xml", "settings.xml.lock"}));
}

// A scratch tree that the unprivileged user may read and enter, with a copy of
// the pass probe in it.
struct NobodyTree {
    NobodyTree()
    {
        make_dirs(root / "scratch");
        chmod((root / "scratch").c_str(), 0777);
    }
    // A directory game in the tree with the file settings.xml in it, holding
    // BEFORE, each with the given permission bits; gives the directory.
    std::string game_with(mode_t dir_bits, mode_t file_bits)
    {
        const std::string game = root / "game";
        make_dirs(game);
        chmod(game.c_str(), dir_bits);
        write_file(game + "/settings.xml", BEFORE);
        chmod((game + "/settings.xml").c_str(), file_bits);
        return game;
    }
    // Runs one pass as nobody in directory cwd on the file settings.xml there.
    child_result disable_as_nobody(const std::string& cwd)
    {
        return nobody.run(
            {root / "nodata", "settings.xml", root / "scratch/settings.tmp", "0", "1", "low", "G"}, cwd);
    }
    nobody_tree nobody{PASS_PROBE};
    const temp_dir& root = nobody.root;
};

// Root may write anywhere, so these cases run the pass as nobody.
TEST(PassCommit, ReadOnlyDirectoryIsWrittenInPlace)
{
    if (const std::string why = why_no_other_user(); !why.empty())
        GTEST_SKIP() << why;
    NobodyTree tree;
    std::string game = tree.game_with(0777, 0666);
    // The writers' lock made while the directory could still be written.
    write_file(game + "/settings.xml.lock", "");
    chmod((game + "/settings.xml.lock").c_str(), 0666);
    chmod(game.c_str(), 0755);
    ino_t before = inode_of(game + "/settings.xml");

    child_result r = tree.disable_as_nobody(game);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(game + "/settings.xml"), written_in_place(DISABLED, BEFORE));
    EXPECT_EQ(inode_of(game + "/settings.xml"), before);
    EXPECT_EQ(read_file(tree.root / "scratch/settings.tmp"), DISABLED);
}

// A file that may not be written is not replaced behind its back either,
// and one who may not write it leaves no lock behind.
TEST(PassCommit, ReadOnlyFileInAWritableDirectoryIsFatalAndUntouched)
{
    if (const std::string why = why_no_other_user(); !why.empty())
        GTEST_SKIP() << why;
    NobodyTree tree;
    std::string game = tree.game_with(0777, 0444);

    child_result r = tree.disable_as_nobody(game);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Unable to write  to settings.xml\n  (Permission denied)\n");
    EXPECT_EQ(read_file(game + "/settings.xml"), BEFORE);
    EXPECT_EQ(dir_entries(game), (std::vector<std::string>{"settings.xml"}));
}

// A file of many blocks, large enough that a pass takes a while.
std::string many_blocks()
{
    std::string text = "<!--\n#groups G\n#cat G low high\n#set G low\n#endheader\n-->\n<config>\n";
    for (int i = 0; i < 20000; ++i) {
        text += "  <!-- #low high --> <n i='" + std::to_string(i) + "'/>\n";
        text += "    <value a='1' b='2' c='3' d='4' e='5' f='6' g='7'/>\n";
        text += "  <!-- #end -->\n";
    }
    return text + "</config>\n";
}

TEST(PassCommit, KillAtAnyMomentLeavesOldOrNewContent)
{
    temp_dir dir;
    std::string config = dir / "settings.xml", temp = dir / "settings.tmp";
    use_files(&config, &temp);
    const std::string old_text = many_blocks();
    write_file(config, old_text);
    int status = -1;
    long pass_us = timed_in_child([] { DisableSetting("low", "G"); }, &status);
    EXPECT_EQ(status, 0);
    const std::string new_text = read_file(config);
    ASSERT_NE(new_text, old_text);

    const int kills = loop_rounds(60);
    int old_seen = 0, new_seen = 0;
    for (int i = 0; i < kills; ++i) {
        write_file(config, old_text);
        child_process pass;
        start_in_child(
            pass, dir.path, [] { DisableSetting("low", "G"); }, false);
        std::this_thread::sleep_for(std::chrono::microseconds(pass_us * i / kills));
        kill_child(pass);
        const std::string now = read_file(config);
        ASSERT_TRUE(now == old_text || now == new_text) << "kill " << i << " left " << now.size() << " bytes";
        ++(now == old_text ? old_seen : new_seen);
    }
    std::printf("pass of %ld us killed %d times: old content %d, new content %d\n", pass_us, kills, old_seen,
                new_seen);
}

// The destination's file system is full: the new file cannot be written, the
// destination keeps its content and nothing else is left in its directory.
// A small file system needs a mount, which only a private mount namespace allows.
TEST(PassCommit, FullDiskLeavesTheDestinationAsItWas)
{
    temp_dir dir;
    std::string small = dir / "small";
    make_dirs(small);
    std::string config = small + "/settings.xml", temp = dir / "settings.tmp";
    use_files(&config, &temp);
    std::string before = BEFORE;
    while (before.size() < 10000)
        before += "<padding/>\n";

    child_result r = in_small_filesystem(small, 16 * 1024, [&] {
        write_file(config, before);
        child_result pass = run_in_child(dir.path, [] { DisableSetting("low", "G"); });
        std::printf("%d|%s|%s|", pass.status, pass.err.c_str(),
                    read_file(config) == before ? "same" : "changed");
        for (const std::string& name : dir_entries(small))
            std::printf("%s ", name.c_str());
        std::printf("\n");
    });
    if (r.out == "no mount\n")
        GTEST_SKIP() << "no private mount namespace for a small file system";
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "255|Unable to write  to " + config
                         + "\n  (No space left on device)\n|same|settings.xml settings.xml.lock \n");
}

} // namespace
