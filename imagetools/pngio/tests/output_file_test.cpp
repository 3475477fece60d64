// Replacing an output file only once the new contents are complete.
#include "output_file.h"
#include "testsupport.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Output files are written through open_output and then either commit_output or discard_output,
// against real files, links and devices. Most cases go through this helper and then check
// contents, mode and directory listing, the listing showing that no temporary file stays behind.
bool write_through(const std::string& path, const std::string& text)
{
    output_file out;
    if (!open_output(path.c_str(), out))
        return false;
    fputs(text.c_str(), out.stream);
    return commit_output(out);
}

mode_t mode_of(const std::string& path)
{
    // lstat reports a link itself rather than its target, which the link test relies on. If it
    // fails, the zeroed mode matches no expected value.
    struct stat st {};
    lstat(path.c_str(), &st);
    return st.st_mode;
}

TEST(OutputFile, CreatesANewFileWithTheUsualPermissions)
{
    TempDir dir;
    // The umask belongs to the whole process, so it is pinned for the write and put back at once;
    // 0666 less 022 gives the expected 0644.
    mode_t mask = umask(022);
    EXPECT_TRUE(write_through(dir / "out", "new"));
    umask(mask);
    EXPECT_EQ(read_file(dir / "out"), "new");
    EXPECT_EQ(mode_of(dir / "out"), S_IFREG | 0644);
    EXPECT_EQ(dir_entries(dir.path), std::vector<std::string>{"out"});
}

TEST(OutputFile, ReplacesAnExistingFileKeepingItsPermissions)
{
    TempDir dir;
    // Longer old contents would leave a tail behind if the file were overwritten without being
    // truncated.
    write_file(dir / "out", "old contents, longer than the new");
    // 0640 differs from the 0644 of a new file, so losing the old mode would show.
    chmod((dir / "out").c_str(), 0640);
    EXPECT_TRUE(write_through(dir / "out", "new"));
    EXPECT_EQ(read_file(dir / "out"), "new");
    EXPECT_EQ(mode_of(dir / "out"), S_IFREG | 0640);
    EXPECT_EQ(dir_entries(dir.path), std::vector<std::string>{"out"});
}

TEST(OutputFile, ReplacesTheTargetOfASymbolicLinkAndKeepsTheLink)
{
    TempDir dir;
    mkdir((dir / "sub").c_str(), 0755);
    write_file(dir / "sub/target", "old");
    // A relative target is resolved from the link's own directory, not the working directory.
    // chain needs two steps to reach sub/target; dangling names a file that does not exist yet,
    // which the write must create.
    ASSERT_EQ(symlink("sub/target", (dir / "relative").c_str()), 0);
    ASSERT_EQ(symlink("relative", (dir / "chain").c_str()), 0);
    ASSERT_EQ(symlink((dir / "sub/made").c_str(), (dir / "dangling").c_str()), 0);

    EXPECT_TRUE(write_through(dir / "chain", "new"));
    EXPECT_TRUE(write_through(dir / "dangling", "made"));

    // Renaming a new file over the link's own path would have left a regular file here.
    EXPECT_TRUE(S_ISLNK(mode_of(dir / "chain")));
    EXPECT_TRUE(S_ISLNK(mode_of(dir / "relative")));
    EXPECT_TRUE(S_ISLNK(mode_of(dir / "dangling")));
    EXPECT_EQ(read_file(dir / "sub/target"), "new");
    EXPECT_EQ(read_file(dir / "sub/made"), "made");
    EXPECT_EQ(dir_entries(dir.path), (std::vector<std::string>{"chain", "dangling", "relative", "sub"}));
}

TEST(OutputFile, DiscardLeavesTheOldFileAndNothingBesideIt)
{
    TempDir dir;
    write_file(dir / "out", "old");
    output_file out;
    // Stops the test on failure, as the next lines need an open stream.
    ASSERT_TRUE(open_output((dir / "out").c_str(), out));
    fputs("half", out.stream);
    discard_output(out);
    EXPECT_EQ(read_file(dir / "out"), "old");
    EXPECT_EQ(dir_entries(dir.path), std::vector<std::string>{"out"});
}

TEST(OutputFile, WritesDevicesDirectly)
{
    EXPECT_TRUE(write_through("/dev/null", "anything"));

    output_file out;
    ASSERT_TRUE(open_output("/dev/full", out));
    // An empty temp name means the device itself was opened, with no file to rename over it.
    EXPECT_TRUE(out.temp.empty());
    // The short text fits in the stdio buffer, so the device's refusal surfaces only when
    // commit_output flushes it.
    fputs("no room", out.stream);
    errno = 0;
    EXPECT_FALSE(commit_output(out));
    EXPECT_EQ(errno, ENOSPC);
}

TEST(OutputFile, ReportsWhatCannotBeOpened)
{
    TempDir dir;
    mkdir((dir / "directory").c_str(), 0755);
    struct open_case {
        std::string path;
        int error;
    } cases[] = {
        {dir / "directory", EISDIR},
        {dir / "missing/out", ENOENT},
    };
    for (const open_case& c : cases) {
        SCOPED_TRACE(c.path);
        output_file out;
        // Cleared on each pass so that an error left by the previous case cannot satisfy the
        // check.
        errno = 0;
        EXPECT_FALSE(open_output(c.path.c_str(), out));
        EXPECT_EQ(errno, c.error);
    }
    // The link names itself, so following it never reaches a file.
    ASSERT_EQ(symlink("loop", (dir / "loop").c_str()), 0);
    output_file out;
    EXPECT_FALSE(open_output((dir / "loop").c_str(), out));
    EXPECT_EQ(errno, ELOOP);
    // Failed opens must leave nothing behind either.
    EXPECT_EQ(dir_entries(dir.path), (std::vector<std::string>{"directory", "loop"}));
}

} // namespace
