// Safe replacement of a file: permission bits, owner and group, links and
// long names survive; a file the user may not write is refused; a directory
// the user may not write is written in place; an open descriptor is written
// where it stands; a signal leaves no staging file behind.
#include "safefile/safefile.h"
#include "../staging.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/nobody.h"
#include "testing/process.h"
#include "testing/testsupport.h"

namespace {

bool write_through(const std::string& path, const std::string& text)
{
    safe_file out;
    if (!safe_open(path, out))
        return false;
    if (write(out.fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        safe_discard(out);
        return false;
    }
    return safe_commit(out);
}

struct stat status_of(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

TEST(SafeFile, NewFileTakesTheUsualPermissions)
{
    temp_dir dir;
    mode_t mask = umask(022);
    EXPECT_TRUE(write_through(dir / "out", "new"));
    umask(mask);
    EXPECT_EQ(read_file(dir / "out"), "new");
    EXPECT_EQ(status_of(dir / "out").st_mode, S_IFREG | 0644u);
    EXPECT_EQ(dir_entries(dir.path), std::vector<std::string>{"out"});
}

// The replacement is a new file: another name of the old one keeps the old text.
TEST(SafeFile, ReplacementKeepsPermissionsAndLeavesHardLinksTheOldText)
{
    temp_dir dir;
    write_file(dir / "out", "old contents, longer than the new");
    chmod((dir / "out").c_str(), 0640);
    ASSERT_EQ(link((dir / "out").c_str(), (dir / "other").c_str()), 0);
    EXPECT_TRUE(write_through(dir / "out", "new"));
    EXPECT_EQ(read_file(dir / "out"), "new");
    EXPECT_EQ(read_file(dir / "other"), "old contents, longer than the new");
    EXPECT_EQ(status_of(dir / "out").st_mode, S_IFREG | 0640u);
    EXPECT_EQ(dir_entries(dir.path), (std::vector<std::string>{"other", "out"}));
}

TEST(SafeFile, ReplacesTheTargetOfSymbolicLinksAndKeepsTheLinks)
{
    temp_dir dir;
    make_dirs(dir / "sub");
    write_file(dir / "sub/target", "old");
    ASSERT_EQ(symlink("sub/target", (dir / "relative").c_str()), 0);
    ASSERT_EQ(symlink("relative", (dir / "chain").c_str()), 0);
    ASSERT_EQ(symlink((dir / "sub/made").c_str(), (dir / "dangling").c_str()), 0);

    EXPECT_TRUE(write_through(dir / "chain", "new"));
    EXPECT_TRUE(write_through(dir / "dangling", "made"));

    EXPECT_TRUE(S_ISLNK(status_of(dir / "chain").st_mode));
    EXPECT_TRUE(S_ISLNK(status_of(dir / "relative").st_mode));
    EXPECT_TRUE(S_ISLNK(status_of(dir / "dangling").st_mode));
    EXPECT_EQ(read_file(dir / "sub/target"), "new");
    EXPECT_EQ(read_file(dir / "sub/made"), "made");
    EXPECT_EQ(dir_entries(dir / "sub"), (std::vector<std::string>{"made", "target"}));
}

// The staging name does not grow with the target's: a name of 255 bytes,
// the most a directory entry holds, is replaced like any other.
TEST(SafeFile, LongestNameIsReplaced)
{
    temp_dir dir;
    const std::string name(255, 'n');
    write_file(dir / name, "old");
    EXPECT_TRUE(write_through(dir / name, "new"));
    EXPECT_EQ(read_file(dir / name), "new");
    EXPECT_EQ(dir_entries(dir.path), std::vector<std::string>{name});
}

TEST(SafeFile, DiscardLeavesTheOldFileAndNothingBesideIt)
{
    temp_dir dir;
    write_file(dir / "out", "old");
    safe_file out;
    ASSERT_TRUE(safe_open(dir / "out", out));
    ASSERT_EQ(write(out.fd, "half", 4), 4);
    safe_discard(out);
    EXPECT_EQ(read_file(dir / "out"), "old");
    EXPECT_EQ(dir_entries(dir.path), std::vector<std::string>{"out"});
}

TEST(SafeFile, DevicesAreWrittenWhereTheyAre)
{
    EXPECT_TRUE(write_through("/dev/null", "anything"));
    safe_file out;
    ASSERT_TRUE(safe_open("/dev/full", out));
    EXPECT_EQ(out.mode, safe_mode::in_place);
    EXPECT_EQ(write(out.fd, "x", 1), -1);
    EXPECT_EQ(errno, ENOSPC);
    safe_discard(out);
}

TEST(SafeFile, ReportsWhatCannotBeOpened)
{
    temp_dir dir;
    make_dirs(dir / "directory");
    ASSERT_EQ(symlink("loop", (dir / "loop").c_str()), 0);
    struct open_case {
        std::string path;
        int error;
    } cases[] = {
        {dir / "directory", EISDIR},
        {dir / "missing/out", ENOENT},
        {dir / "loop", ELOOP},
        {"/dev/fd/999", EBADF},
        {"", ENOENT},
        {dir / "missing/../out", ENOENT},
        {dir / "directory/", EISDIR},
    };
    for (const open_case& c : cases) {
        SCOPED_TRACE(c.path);
        safe_file out;
        errno = 0;
        EXPECT_FALSE(safe_open(c.path, out));
        EXPECT_EQ(errno, c.error);
    }
    EXPECT_EQ(dir_entries(dir.path), (std::vector<std::string>{"directory", "loop"}));
}

// A name of an open descriptor is written through it: a shell's ">>" keeps
// the log's old text and what came before and after, a ">" keeps the bytes
// already written through it. Nothing is truncated, reopened or renamed.
TEST(SafeFile, DescriptorNamesAreWrittenWhereTheyStand)
{
    temp_dir dir;
    const std::string names[] = {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1", "/proc/thread-self/fd/1",
                                 "/proc/PID/fd/1"};
    for (const std::string& name : names) {
        for (int append : {1, 0}) {
            SCOPED_TRACE(name + (append ? " >>" : " >"));
            write_file(dir / "log", "old text\n");
            child_result r = run_in_child(dir.path, [&] {
                int flags = O_WRONLY | (append ? O_APPEND : O_TRUNC);
                int log = open((dir / "log").c_str(), flags);
                if (log < 0 || dup2(log, 1) < 0 || write(1, "HEADER\n", 7) != 7)
                    _exit(3);
                std::string path = name;
                if (path == "/proc/PID/fd/1")
                    path = "/proc/" + std::to_string(getpid()) + "/fd/1";
                if (!write_through(path, "PNG\n"))
                    _exit(4);
                if (write(1, "TRAILER\n", 8) != 8)
                    _exit(5);
            });
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(read_file(dir / "log"),
                      std::string(append ? "old text\n" : "") + "HEADER\nPNG\nTRAILER\n");
            EXPECT_EQ(dir_entries(dir.path), std::vector<std::string>{"log"});
        }
    }
}

// Where the file system makes no nameless file, a named staging file stands
// beside the target; a signal that ends the process removes it.
TEST(SafeFile, SignalRemovesANamedStagingFile)
{
    for (int signo : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signo));
        temp_dir dir;
        child_result r = run_in_child(dir.path, [&] {
            int dir_fd = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY);
            std::string name;
            if (open_named(dir_fd, name) < 0 || name.size() > 20 || !file_exists(dir / name))
                _exit(3);
            raise(signo);
            _exit(4);
        });
        EXPECT_EQ(r.status, 128 + signo);
        EXPECT_EQ(dir_entries(dir.path), std::vector<std::string>{});
    }
}

// A writer killed outright leaves its named staging file; the next replacement
// in that directory removes it, but never the staging file of a live writer,
// nor a file of the prefix that no writer named.
TEST(SafeFile, NextReplacementRemovesOnlyAbandonedStagingFiles)
{
    temp_dir dir;
    int dir_fd = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir_fd, 0);
    std::string live, dead;
    int live_fd = open_named(dir_fd, live);
    ASSERT_GE(live_fd, 0);
    child_result killed = run_in_child(dir.path, [&] {
        if (open_named(dir_fd, dead) < 0)
            _exit(3);
        raise(SIGKILL);
    });
    EXPECT_EQ(killed.status, 128 + SIGKILL);
    write_file(dir / ".lcnew-written-by-hand", "no writer holds this");
    write_file(dir / "kept", "not a staging file");
    EXPECT_EQ(dir_entries(dir.path).size(), 4u);

    EXPECT_TRUE(write_through(dir / "out", "new"));
    std::vector<std::string> left = {live, ".lcnew-written-by-hand", "kept", "out"};
    std::sort(left.begin(), left.end());
    EXPECT_EQ(dir_entries(dir.path), left);
    remove_staging(dir_fd, live);
    close(live_fd);
    close(dir_fd);
}

// An access control list in its extended attribute's form: the owner, the
// user uid and the mask read and write, the group and others read.
std::string acl_granting(uint32_t uid)
{
    auto entry = [](uint16_t tag, uint16_t perm, uint32_t id) {
        std::string bytes(8, '\0');
        std::memcpy(&bytes[0], &tag, 2);
        std::memcpy(&bytes[2], &perm, 2);
        std::memcpy(&bytes[4], &id, 4);
        return bytes;
    };
    uint32_t version = 2;
    std::string acl(reinterpret_cast<const char*>(&version), 4);
    return acl + entry(0x01, 6, ~0u) + entry(0x02, 6, uid) + entry(0x04, 4, ~0u) + entry(0x10, 6, ~0u)
           + entry(0x20, 4, ~0u);
}

std::string acl_of(const std::string& path, const char* name = "system.posix_acl_access")
{
    char buffer[256];
    ssize_t got = getxattr(path.c_str(), name, buffer, sizeof buffer);
    return got < 0 ? "none" : std::string(buffer, static_cast<std::size_t>(got));
}

// The replacement carries the target's access control list, and only that:
// a default list of the directory does not reach it.
TEST(SafeFile, ReplacementKeepsTheAccessControlListAndNoOther)
{
    temp_dir dir;
    const std::string acl = acl_granting(12345);
    write_file(dir / "listed", "old");
    if (setxattr((dir / "listed").c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "no access control lists here: " << std::strerror(errno);
    ASSERT_EQ(setxattr(dir.path.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0), 0);
    write_file(dir / "plain", "old");
    ASSERT_EQ(removexattr((dir / "plain").c_str(), "system.posix_acl_access"), 0);
    chmod((dir / "plain").c_str(), 0640);
    ino_t before = status_of(dir / "listed").st_ino;

    EXPECT_TRUE(write_through(dir / "listed", "new"));
    EXPECT_TRUE(write_through(dir / "plain", "new"));
    EXPECT_NE(status_of(dir / "listed").st_ino, before);
    EXPECT_EQ(acl_of(dir / "listed"), acl);
    EXPECT_EQ(status_of(dir / "listed").st_mode, S_IFREG | 0664u);
    EXPECT_EQ(acl_of(dir / "plain"), "none");
    EXPECT_EQ(status_of(dir / "plain").st_mode, S_IFREG | 0640u);
}

// Root bypasses permissions, so these cases run as nobody through the probe.
struct NobodyTree {
    nobody_tree nobody{SAFEFILE_PROBE};
    const temp_dir& root = nobody.root;
    child_result write_as_nobody(const std::string& path, const std::string& text)
    {
        return nobody.run({path, text}, root.path);
    }
    // The same as a text that readers may parse meanwhile.
    child_result write_text_as_nobody(const std::string& path, const std::string& text)
    {
        return nobody.run({"--text", path, text}, root.path);
    }
    // A directory of the given owner, group and mode holding one file.
    std::string dir_with_file(const std::string& name, mode_t dir_mode, uid_t uid, gid_t gid,
                              mode_t file_mode)
    {
        std::string dir = root / name;
        make_dirs(dir);
        std::string file = dir + "/file";
        write_file(file, "old");
        EXPECT_EQ(chown(dir.c_str(), uid, gid), 0);
        EXPECT_EQ(chmod(dir.c_str(), dir_mode), 0);
        EXPECT_EQ(chown(file.c_str(), uid, gid), 0);
        EXPECT_EQ(chmod(file.c_str(), file_mode), 0);
        return file;
    }
};

// What the user may not write stays as it is, as it would when opening it for
// writing failed: a read-only file, or a link to someone else's file.
TEST(SafeFile, WhatTheUserMayNotWriteIsRefused)
{
    if (const std::string why = why_no_other_user(); !why.empty())
        GTEST_SKIP() << why;
    NobodyTree tree;
    std::string read_only = tree.dir_with_file("mine", 0755, 65534, 65534, 0444);
    std::string theirs = tree.dir_with_file("theirs", 0755, 0, 0, 0644);
    ASSERT_EQ(symlink(theirs.c_str(), (tree.root / "mine/link").c_str()), 0);
    for (const std::string& path : {read_only, tree.root / "mine/link"}) {
        SCOPED_TRACE(path);
        child_result r = tree.write_as_nobody(path, "new");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "Permission denied\n");
    }
    EXPECT_EQ(read_file(read_only), "old");
    EXPECT_EQ(read_file(theirs), "old");
    EXPECT_EQ(dir_entries(tree.root / "mine"), (std::vector<std::string>{"file", "link"}));
}

// A writable file whose group a new file could not keep, or in a directory
// where no new file may be made, is written in place: it keeps its inode,
// owner, group and mode. A file of the writer's own group is replaced, and
// its owner becomes the writer.
TEST(SafeFile, WrittenInPlaceWhereNoNewFileCouldStandForIt)
{
    if (const std::string why = why_no_other_user(); !why.empty())
        GTEST_SKIP() << why;
    NobodyTree tree;
    struct place_case {
        std::string file;
        bool replaced;
    } cases[] = {
        {tree.dir_with_file("shared", 0775, 0, 65534, 0664), true},
        {tree.dir_with_file("foreign_group", 0777, 0, 0, 0666), false},
        {tree.dir_with_file("locked", 0755, 0, 0, 0666), false},
    };
    for (const place_case& c : cases) {
        SCOPED_TRACE(c.file);
        struct stat before = status_of(c.file);
        child_result r = tree.write_as_nobody(c.file, "new");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(read_file(c.file), "new");
        struct stat after = status_of(c.file);
        EXPECT_EQ(after.st_ino != before.st_ino, c.replaced);
        EXPECT_EQ(after.st_uid, c.replaced ? 65534u : before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(dir_entries(directory_of(c.file)), std::vector<std::string>{"file"});
    }
}

// A shorter text written in place leaves line feeds up to the old length
// instead of a cut (a cut inside a page zeroes the page's rest, which a
// reader that took the old length copies), with a note on the file. The
// next text, made from the file, carries that tail; a write in place and
// the owner's replacement both drop it, so switching back and forth never
// makes the file grow. A tail the note no longer vouches for is text.
TEST(SafeFile, ATextWrittenInPlaceLeavesANotedBlankTailThatTheNextWriteDrops)
{
    if (const std::string why = why_no_other_user(); !why.empty())
        GTEST_SKIP() << why;
    NobodyTree tree;
    const std::string file = tree.dir_with_file("locked", 0755, 0, 0, 0666);
    const std::string longer = "<a>a longer text of forty bytes or so</a>\n";
    const std::string shorter = "<a>short</a>\n";
    write_file(file, longer);
    // Texts made from the file as it is: its first line swapped, the rest kept.
    auto made_from_file = [&](const std::string& line) {
        const std::string now = read_file(file);
        return line + now.substr(now.find('\n') + 1);
    };
    const std::string tail(longer.size() - shorter.size(), '\n');
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        child_result r = tree.write_text_as_nobody(file, made_from_file(shorter));
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(read_file(file), shorter + tail);
        r = tree.write_text_as_nobody(file, made_from_file(longer));
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(read_file(file), longer);
    }
    // The owner's replacement drops the tail too.
    ASSERT_EQ(tree.write_text_as_nobody(file, made_from_file(shorter)).status, 0);
    ASSERT_EQ(chmod(directory_of(file).c_str(), 0777), 0);
    safe_file out;
    ASSERT_TRUE(safe_open(file, out, shorter_end::blanks));
    EXPECT_EQ(out.mode, safe_mode::replace);
    const std::string made = made_from_file("<b/>\n");
    ASSERT_EQ(write(out.fd, made.data(), made.size()), static_cast<ssize_t>(made.size()));
    ASSERT_TRUE(safe_commit(out));
    EXPECT_EQ(read_file(file), "<b/>\n");
    // Written since without the note's knowledge, the line feeds are text.
    ASSERT_EQ(chmod(directory_of(file).c_str(), 0755), 0);
    ASSERT_EQ(tree.write_text_as_nobody(file, longer).status, 0);
    ASSERT_EQ(tree.write_text_as_nobody(file, made_from_file(shorter)).status, 0);
    ASSERT_EQ(truncate(file.c_str(), static_cast<off_t>(longer.size() - 1)), 0);
    ASSERT_EQ(tree.write_text_as_nobody(file, made_from_file(longer)).status, 0);
    EXPECT_EQ(read_file(file), longer + tail.substr(1));
}

// Where the new file can be given the old one's group, it is replaced as usual.
TEST(SafeFile, GroupOfTheUsersOwnFileIsKept)
{
    if (const std::string why = why_no_other_user(); !why.empty())
        GTEST_SKIP() << why;
    NobodyTree tree;
    std::string file = tree.dir_with_file("own", 0775, 65534, 65534, 0640);
    // The directory hands its group to new files; the old file's group differs.
    ASSERT_EQ(chown(directory_of(file).c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(directory_of(file).c_str(), 02777), 0);
    ino_t before = status_of(file).st_ino;
    child_result r = tree.write_as_nobody(file, "new");
    EXPECT_EQ(r.status, 0);
    struct stat after = status_of(file);
    EXPECT_NE(after.st_ino, before);
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, 65534u);
    EXPECT_EQ(after.st_mode, S_IFREG | 0640u);
    EXPECT_EQ(read_file(file), "new");
}

// A short name whose real path is longer than the kernel takes back in
// (over 4096 bytes): the file is replaced from the directory the name gives,
// as the shell's ">" would write it.
TEST(SafeFile, AShortNameWithARealPathOverTheLimitIsReplaced)
{
    temp_dir dir;
    const std::string part(200, 'd');
    const int start = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(start, 0);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    int depth = 0;
    for (; depth < 25 && mkdir(part.c_str(), 0755) == 0 && chdir(part.c_str()) == 0; ++depth) {
    }
    write_file("out", "old");
    const bool done = depth == 25 && write_through("out", "new");
    const std::string text = read_file("out");
    const std::vector<std::string> entries = dir_entries(".");
    // Taken apart from the inside, since no name reaches the bottom whole.
    unlink("out");
    for (int up = 0; up < depth; ++up) {
        if (chdir("..") != 0 || rmdir(part.c_str()) != 0)
            break;
    }
    EXPECT_EQ(fchdir(start), 0);
    close(start);
    EXPECT_EQ(depth, 25);
    EXPECT_TRUE(done) << std::strerror(errno);
    EXPECT_EQ(text, "new");
    EXPECT_EQ(entries, std::vector<std::string>{"out"});
}

} // namespace
