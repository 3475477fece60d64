// The programs that write files, run as ordinary users against files a group
// shares: a group member's write replaces the file and keeps it shared, a
// kill leaves the old text or the new, a full disk leaves the old text of a
// file written in place, every spelling of a descriptor name appends where
// the shell points, and the sweep of abandoned files leaves the user's own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "shared_tree.h"
#include "testing/faults.h"
#include "testing/process.h"
#include "testing/testsupport.h"
#include "testing/worked_click.h"

namespace {

namespace fs = std::filesystem;

// What bob's write left: the file's owner, group, mode and whether it is a
// new file, in one line that the tests compare whole.
std::string shape_of(const std::string& path, ino_t old_inode, const shared_group_users& users)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return "missing";
    std::string owner = st.st_uid == users.alice.uid ? "alice" : st.st_uid == users.bob.uid ? "bob" : "other";
    std::string group = st.st_gid == users.game_gid ? "game" : "other";
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
    return owner + " " + group + " " + mode + (st.st_ino == old_inode ? " same file" : " new file");
}

// The log with every copy of the image shown as "<image>", and anything else
// longer than a line shown by its size, so that a failure reads plainly.
std::string log_shape(std::string log, const std::string& image)
{
    for (std::size_t at; (at = log.find(image)) != std::string::npos;)
        log.replace(at, image.size(), "<image>");
    return log.size() > 100 ? std::to_string(log.size()) + " other bytes" : log;
}

// Each program, run by bob on alice's group-shared file. In a directory both
// may write the file is replaced, so a kill at any moment leaves it whole; the
// replacement keeps the group and mode, and its owner becomes bob. Where a
// rename would be refused (a sticky directory) or no new file may be made,
// the file is written in place and keeps everything.
TEST(SharedReplace, GroupMemberWritesASharedFileAndItStaysShared)
{
    shared_tree tree;
    if (!tree.why_not.empty())
        GTEST_SKIP() << tree.why_not;
    struct directory_case {
        std::string name;
        const test_user* owner; // null: root
        mode_t mode;
        std::string shape;
        bool settings; // configctl can switch there: bob may make its temporary file
    } cases[] = {
        {"both", &tree.users.alice, 0775, "bob game 0664 new file", true},
        {"setgid", &tree.users.alice, 02775, "bob game 0664 new file", true},
        {"sticky", nullptr, 01777, "alice game 0664 same file", true},
        {"alices", &tree.users.alice, 0755, "alice game 0664 same file", false},
    };
    for (const directory_case& c : cases) {
        const std::string dir = tree.shared_dir(c.name, c.owner, c.mode);
        for (const program_case& p : tree.programs(dir, c.settings)) {
            SCOPED_TRACE(c.name + " " + p.name);
            tree.give(p.target, p.old_text, &tree.users.alice, 0664);
            ino_t before = tree.inode(p.target);
            child_result r = tree.run_as(tree.users.bob, p.argv);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            // A text written in place keeps line feeds up to its old length.
            const bool text_in_place =
                p.name == "configctl" && c.shape.find("same file") != std::string::npos;
            EXPECT_EQ(read_file(p.target),
                      text_in_place ? written_in_place(p.new_text, p.old_text) : p.new_text);
            EXPECT_EQ(shape_of(p.target, before, tree.users), c.shape);
            // alice, the former owner, may still write it through the group.
            tree.give(p.target, p.old_text, nullptr, 0);
            fs::remove(dir + "/settings.tmp");
            EXPECT_EQ(tree.run_as(tree.users.alice, p.argv).status, 0);
            EXPECT_EQ(read_file(p.target), p.new_text);
            EXPECT_EQ(tree.staging_left(dir), "");
        }
    }
}

// Where no new file can be made (a directory only alice may write), bob's
// write goes into the file in place; on a full disk it fails before a byte of
// the old text changes, and says why.
TEST(SharedReplace, FullDiskLeavesAFileWrittenInPlaceWhole)
{
    shared_tree tree;
    if (!tree.why_not.empty())
        GTEST_SKIP() << tree.why_not;
    temp_dir small;
    chmod(small.path.c_str(), 0755);
    const std::string old_text(3 * 4096 + 17, 'o');
    std::vector<std::string> lines;
    child_result r = in_small_filesystem(small.path, 64 * 4096, [&] {
        const std::string dir = small.path;
        if (chown(dir.c_str(), tree.users.alice.uid, tree.users.game_gid) != 0
            || chmod(dir.c_str(), 0755) != 0)
            throw std::runtime_error("chown " + dir);
        for (const program_case& p : tree.programs(dir, false)) {
            tree.give(p.target, old_text, &tree.users.alice, 0664);
            std::remove((small / "filler").c_str());
            fill_until_free(dir, 0);
            child_result bob = tree.run_as(tree.users.bob, p.argv);
            std::string state = read_file(p.target) == old_text ? "old" : "changed";
            std::printf("%s %d %s %s", p.name.c_str(), bob.status, state.c_str(), bob.err.c_str());
            std::remove((small / "filler").c_str());
        }
    });
    if (r.out == "no mount\n")
        GTEST_SKIP() << "no private mount namespace for a small file system";
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string dir = small.path;
    EXPECT_EQ(r.out, "heightmap 1 old heightmap: " + dir
                         + "/out.png: No space left on device\n"
                           "swizzle 1 old swizzle: "
                         + dir + "/out.png: No space left on device\n");
}

// A settings text made long with lines that no switch touches, so that
// kills land while the file is written, not only while the program starts.
std::string padded(const std::string& text)
{
    std::string filler;
    for (int i = 0; i < 40000; ++i)
        filler += "<value i='" + std::to_string(i) + "' unchanged='by any switch'/>\n";
    std::string out = text;
    out.insert(out.find("<config>\n") + 9, filler);
    return out;
}

// The old, half-switched or new settings text: a switch writes the file twice.
bool whole_settings(const std::string& text)
{
    return text == padded(DETAIL_HIGH) || text == padded(DETAIL_NONE) || text == padded(DETAIL_LOW);
}

// Kills of bob's switch at random moments, SIGKILL and SIGTERM in turn, on
// alice's group-shared settings file of 2 MB: the file is always whole, and the next
// switch leaves no staging file behind. LC_SOAK_KILLS sets the number.
TEST(SharedReplace, KilledSwitchOfASharedFileLeavesItWhole)
{
    shared_tree tree;
    if (!tree.why_not.empty())
        GTEST_SKIP() << tree.why_not;
    const std::string dir = tree.shared_dir("both", &tree.users.alice, 0775);
    program_case p = tree.programs(dir, true).back();
    p.old_text = padded(DETAIL_HIGH);
    const char* soak = std::getenv("LC_SOAK_KILLS");
    const int kills = soak != nullptr ? std::atoi(soak) : 12;
    tree.give(p.target, p.old_text, &tree.users.alice, 0664);
    long run_us = timed_in_child([&] { tree.run_as(tree.users.bob, p.argv); });
    std::mt19937 random(17);
    int old_kept = 0, new_written = 0, swept = 0;
    for (int i = 0; i < kills; ++i) {
        tree.give(p.target, p.old_text, &tree.users.alice, 0664);
        child_process child;
        run_options for_kill = in_dir(dir);
        for_kill.leak_check = false;
        std::vector<std::string> argv = as_user(tree.users.bob, p.argv);
        start_program(child, argv[0], argv, for_kill);
        kill_after_random_delay(child, run_us, random, i % 2 == 0 ? SIGKILL : SIGTERM);
        std::string now = read_file(p.target);
        ASSERT_TRUE(whole_settings(now)) << "kill " << i << " left " << now.size() << " bytes";
        ++(now == p.old_text ? old_kept : new_written);
        if (!tree.staging_left(dir).empty()) {
            ++swept;
            tree.give(p.target, p.old_text, &tree.users.alice, 0664);
            ASSERT_EQ(tree.run_as(tree.users.bob, p.argv).status, 0);
            ASSERT_EQ(tree.staging_left(dir), "") << "after kill " << i;
        }
    }
    std::printf(
        "configctl set by a group member, kill during a run of %ld us: %d kills, %d kept the old text, "
        "%d changed it, %d staging files removed by the next switch\n",
        run_us, kills, old_kept, new_written, swept);
}

// A sample of the file at path: what one read of it gives (the file is far
// smaller than the buffer), and all that reading on to the end gives.
struct file_sample {
    std::string one_read, to_the_end;
};

file_sample sample(const std::string& path)
{
    file_sample got;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {"<missing>", "<missing>"};
    char buffer[1 << 16];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
        if (got.to_the_end.empty())
            got.one_read.assign(buffer, static_cast<std::size_t>(n));
        got.to_the_end.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return got;
}

// Whether text is one of texts followed only by line feeds.
bool whole_or_blank_tail(const std::string& text, const std::vector<std::string>& texts, bool& blank_tail)
{
    for (const std::string& whole : texts)
        if (text.compare(0, whole.size(), whole) == 0
            && text.find_first_not_of('\n', whole.size()) == std::string::npos) {
            blank_tail = text.size() > whole.size();
            return true;
        }
    return false;
}

// Whether text is one of texts whole followed by anything but blank lines:
// the old text's tail after the new text, which a write in place must never
// leave for a reader to see.
bool whole_then_old_tail(const std::string& text, const std::vector<std::string>& texts)
{
    for (const std::string& whole : texts)
        if (text.size() > whole.size() && text.compare(0, whole.size(), whole) == 0)
            return true;
    return false;
}

// Bob switches alice's settings file (the example game's) round its Detail
// choices, of three lengths, in a sticky directory, where it can only be
// written in place, while a reader without the lock samples it: what one
// read gives is always a whole text, or a whole text followed by empty lines
// (which the next switch drops); never the new text with the old text's
// tail, nor with zeroes (which a cut inside a page would show a reader that
// took the old length). However long the switching goes on, the file grows
// no longer than its longest text.
// LC_SOAK_SAMPLES sets the number of samples.
TEST(SharedReplace, ReaderOfASettingsFileWrittenInPlaceMeetsNoOldTail)
{
    shared_tree tree;
    if (!tree.why_not.empty())
        GTEST_SKIP() << tree.why_not;
    const std::string sticky = tree.shared_dir("sticky", nullptr, 01777);
    const std::string data = tree.root / "data";
    const std::string bobs = tree.shared_dir("bobs", &tree.users.bob, 0755);
    make_dirs(data);
    for (const char* name : {"setup.config", "readme.txt"})
        fs::copy_file(std::string(EXAMPLE_DATA) + "/" + name, data + "/" + name);
    write_file(data + "/Version.txt", sticky + " 4.2.1\n");
    const std::string settings = sticky + "/settings.xml";
    tree.give(settings, read_file(std::string(EXAMPLE_DATA) + "/settings.xml"), &tree.users.alice, 0664);
    auto set = [&](const char* choice) {
        std::vector<std::string> argv =
            as_user(tree.users.bob, {tree.bin("configctl"), "--data", data, "set", "Detail", choice});
        return run_program(argv[0], argv, in_dir(bobs));
    };
    // Of different lengths: a switch to a shorter text leaves an old tail to see.
    const char* const cycle[] = {"low", "medium", "high"};
    std::vector<std::string> texts;
    for (const char* choice : cycle) {
        child_result r = set(choice);
        ASSERT_EQ(r.status, 0) << r.err;
        // The text itself, without the empty lines a shorter one leaves.
        const std::string now = read_file(settings);
        texts.push_back(now.substr(0, now.find_last_not_of('\n') + 2));
    }
    struct stat st {};
    ASSERT_EQ(stat(settings.c_str(), &st), 0);
    ASSERT_EQ(st.st_uid, tree.users.alice.uid); // still her file: written in place
    const char* soak = std::getenv("LC_SOAK_SAMPLES");
    const long wanted = soak != nullptr ? std::atol(soak) : 10000;
    const std::string stop = tree.root / "stop";
    child_process switches;
    start_in_child(switches, bobs, [&] {
        int done = 0;
        for (; !file_exists(stop); ++done)
            if (child_result failed = set(cycle[done % 3]); failed.status != 0) {
                std::fprintf(stderr, "switch %d: %s", done, failed.err.c_str());
                std::exit(1);
            }
        std::printf("%d", done);
    });
    long samples = 0, whole = 0, blank_tail = 0, malformed = 0, old_tail = 0, read_on = 0, zeroes = 0;
    std::string first_malformed;
    for (; samples < wanted; ++samples) {
        const file_sample now = sample(settings);
        zeroes += now.to_the_end.find('\0') != std::string::npos ? 1 : 0;
        bool blanks = false;
        if (!whole_or_blank_tail(now.one_read, texts, blanks)) {
            ++malformed;
            if (whole_then_old_tail(now.one_read, texts) && ++old_tail == 1)
                first_malformed = now.one_read;
        } else
            ++(blanks ? blank_tail : whole);
        bool ignored;
        read_on += whole_or_blank_tail(now.to_the_end, texts, ignored) ? 0 : 1;
        // Spread over many switches, not packed into a few.
        usleep(100);
    }
    write_file(stop, "");
    child_result r = finish_child(switches);
    EXPECT_EQ(r.status, 0) << r.err;
    // A reader who stalls after reading the old text whole, for all of a
    // switch that makes the file longer, reads on into the new text's tail:
    // no write in place can keep that from it, so it is counted, not failed.
    // Nor can it keep a read that runs beside the one write from copying the
    // page while the kernel fills it: the start of the new text, the rest of
    // the old one at the same places. Those are counted too; what is failed
    // is a whole text followed by the old one's tail.
    std::printf("bob's switches of alice's settings file in place: %s switches, %ld samples: %ld whole, %ld "
                "with a blank tail, %ld malformed (%ld a whole text with an old tail, %ld torn within the "
                "text); reading on to the end: %ld malformed; %ld with zeroes\n",
                r.out.c_str(), samples, whole, blank_tail, malformed, old_tail, malformed - old_tail, read_on,
                zeroes);
    EXPECT_EQ(zeroes, 0);
    EXPECT_EQ(old_tail, 0) << "the first of " << first_malformed.size() << " bytes, ending in\n"
                           << first_malformed.substr(first_malformed.size()
                                                     - std::min<std::size_t>(first_malformed.size(), 120));
    bool ignored;
    const std::string last = read_file(settings);
    EXPECT_TRUE(whole_or_blank_tail(last, texts, ignored)) << last;
    std::size_t longest = 0;
    for (const std::string& text : texts)
        longest = std::max(longest, text.size());
    EXPECT_LE(last.size(), longest);
}

// Every spelling of a descriptor name, and every chain of links to one, is
// written through the tool's own descriptor: the shell's ">>" file keeps its
// old text and what came before and after.
TEST(SharedReplace, DescriptorNamesInAnySpellingAppendToTheShellsFile)
{
    shared_tree tree;
    const std::string dir = tree.root / "spellings";
    make_dirs(dir + "/sub");
    ASSERT_EQ(symlink("/dev/stdout", (dir + "/out.png").c_str()), 0);
    ASSERT_EQ(symlink("out.png", (dir + "/chain").c_str()), 0);
    ASSERT_EQ(symlink("../chain", (dir + "/sub/up").c_str()), 0);
    ASSERT_EQ(symlink("/dev/fd", (dir + "/fds").c_str()), 0);
    ASSERT_EQ(symlink("/proc/self", (dir + "/me").c_str()), 0);
    const std::string image = tree.tool_output("heightmap");
    const std::string names[] = {"//dev/stdout",
                                 "/dev/./stdout",
                                 "/dev//./stdout",
                                 "/dev/fd//1",
                                 "/dev/../dev/fd/1",
                                 "/proc/self/../self/fd/1",
                                 "/proc/thread-self/fd/1",
                                 "/proc/$$/fd/1",
                                 "/proc/self/task/$$/fd/1",
                                 "out.png",
                                 "./chain",
                                 "sub/up",
                                 "sub/../out.png",
                                 "fds/1",
                                 "me/fd/1",
                                 "me/../self/fd/../fd/1"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        write_file(dir + "/log", "old text\n");
        // The inner shell becomes the tool, so its $$ is the tool's PID.
        std::string script = "{ echo HEAD; sh -c 'exec " + tree.bin("heightmap") + " " + tree.input + " "
                             + name + "' || echo FAILED; } >> log; echo TAIL >> log";
        child_result r = run_program("/bin/sh", {"sh", "-c", script}, in_dir(dir));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(log_shape(read_file(dir + "/log"), image), "old text\nHEAD\n<image>TAIL\n");
        EXPECT_EQ(entries_of(dir), "chain fds log me out.png sub");
    }
}

// Another process's descriptor name is no descriptor of ours: it stands for
// the file behind it, which is replaced like any other.
TEST(SharedReplace, AnotherProcesssDescriptorNameIsTheFileItNames)
{
    shared_tree tree;
    const std::string dir = tree.root / "other";
    make_dirs(dir);
    write_file(dir + "/held", "old text\n");
    child_process holder;
    start_program(holder, "/bin/sh", {"sh", "-c", "exec 3>>held; exec sleep 30"}, in_dir(dir));
    const std::string name = "/proc/" + std::to_string(holder.pid) + "/fd/3";
    for (int tries = 0; tries < 100 && !fs::is_symlink(name); ++tries)
        usleep(20000);
    // The holder's own fd 3 must point at held before the tool runs.
    for (int tries = 0; tries < 100 && fs::read_symlink(name) != dir + "/held"; ++tries)
        usleep(20000);
    child_result r = run_program(tree.bin("heightmap"), {"heightmap", tree.input, name}, in_dir(dir));
    kill_child(holder);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(log_shape(read_file(dir + "/held"), tree.tool_output("heightmap")), "<image>");
    EXPECT_EQ(entries_of(dir), "held");
}

// The sweep removes names of exactly the generated form that the user owns
// and no writer holds; a user's own file of a similar name stays.
TEST(SharedReplace, SweepLeavesTheUsersOwnFiles)
{
    shared_tree tree;
    const std::string dir = tree.root / "sweep";
    make_dirs(dir);
    const std::vector<std::string> kept = {".lcnew-notes", ".lcnew-ABCDEFGHIJK", ".lcnew-ABCDE_GHIJ",
                                           ".lcnew-ABCDEFGHI", ".lcnew-"};
    for (const std::string& name : kept)
        write_file(dir + "/" + name, "the user's own\n");
    write_file(dir + "/.lcnew-Abcdefghi0", "abandoned\n");
    make_dirs(dir + "/.lcnew-Directory");
    make_dirs(dir + "/.lcnew-Directory0");
    ASSERT_EQ(symlink("out.png", (dir + "/.lcnew-SymbolicLn").c_str()), 0);
    if (tree.why_not.empty()) {
        write_file(dir + "/.lcnew-AlicesFile", "alice's\n");
        ASSERT_EQ(chown((dir + "/.lcnew-AlicesFile").c_str(), tree.users.alice.uid, tree.users.game_gid), 0);
    }
    child_result r =
        run_program(tree.bin("heightmap"), {"heightmap", tree.input, dir + "/out.png"}, in_dir(dir));
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> expected = kept;
    expected.insert(expected.end(),
                    {".lcnew-Directory", ".lcnew-Directory0", ".lcnew-SymbolicLn", "out.png"});
    if (tree.why_not.empty())
        expected.push_back(".lcnew-AlicesFile");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir_entries(dir), expected);
    for (const std::string& name : kept)
        EXPECT_EQ(read_file(dir + "/" + name), "the user's own\n");
}

} // namespace
