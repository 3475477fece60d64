// Tests of the child-process runner the other tests rely on.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

#include "testing/nobody.h"
#include "testing/process.h"
#include "testing/users.h"

namespace {

// A child that throws reports it and ends there: the rest of this program
// (and so the suite) never runs twice.
TEST(Process, ChildThatThrowsEndsInTheChild)
{
    temp_dir dir;
    child_result r = run_in_child(dir.path, [] {
        std::printf("before\n");
        throw std::runtime_error("broken fixture");
    });
    EXPECT_EQ(r.status, 97);
    EXPECT_EQ(r.out, "before\n");
    EXPECT_EQ(r.err, "exception in the child: broken fixture\n");
}

// What a program says still comes back when it may write no file at all.
TEST(Process, FileSizeLimitLeavesTheOutputWhole)
{
    temp_dir dir;
    run_options options = in_dir(dir.path);
    options.file_size_limit = 0;
    child_result r = run_program(
        "/bin/sh", {"sh", "-c", "pwd; { echo x > file; } 2>/dev/null || echo refused >&2"}, options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, dir.path + "\n");
    EXPECT_EQ(r.err, "refused\n");
    EXPECT_EQ(read_file(dir / "file"), "");
}

// Output sent to a file lands there alone, in place of what the file held:
// nothing of it comes back through the pipe, while standard error still does.
// A file that cannot be opened ends the child before the program runs.
TEST(Process, OutputFileTakesStandardOutput)
{
    temp_dir dir;
    write_file(dir / "out", "old contents, longer than the new\n");
    run_options options = in_dir(dir.path);
    options.output_file = dir / "out";
    child_result r = run_program("/bin/sh", {"sh", "-c", "echo new; echo said >&2"}, options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "said\n");
    EXPECT_EQ(read_file(dir / "out"), "new\n");

    options.output_file = dir / "missing/out";
    EXPECT_EQ(run_program("/bin/sh", {"sh", "-c", "echo new"}, options).status, 99);
}

TEST(Process, TimedOutChildIsKilled)
{
    child_process child;
    start_program(child, "/bin/sleep", {"sleep", "60"});
    EXPECT_FALSE(has_ended(child));
    child_result r = finish_child(child, 0.2);
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(child.pid, -1);
}

// The shared-group users exist after the call, and a program run as either
// has that user's id and the shared group among its groups.
TEST(SharedGroupUsers, RunAsEither)
{
    shared_group_users users = get_shared_group_users();
    if (!users.why_not.empty())
        GTEST_SKIP() << users.why_not;
    for (const test_user* user : {&users.alice, &users.bob}) {
        child_result r = run_program(SETPRIV, as_user(*user, {"/bin/sh", "-c", "id -u; id -G"}));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::to_string(user->uid) + "\n" + std::to_string(users.game_gid) + "\n");
    }
}

// A program copied into a nobody tree runs there as nobody, in no other group.
TEST(Nobody, CopyRunsAsNobodyAlone)
{
    if (const std::string why = why_no_other_user(); !why.empty())
        GTEST_SKIP() << why;
    nobody_tree nobody("/bin/sh");
    EXPECT_EQ(nobody.program, nobody.root / "sh");
    child_result r = nobody.run({"-c", "pwd; id -u; id -G"}, nobody.root.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, nobody.root.path + "\n65534\n65534\n");
}

} // namespace
