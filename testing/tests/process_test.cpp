// Tests of the child-process runner the other tests rely on.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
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

// A variable the options give reaches the program in place of the test's
// own, which a program would read first: the one German run among tests run
// in another language.
TEST(Process, AnEntryOfTheOptionsTakesThePlaceOfTheTestsOwn)
{
    setenv("LC_ALL", "C.UTF-8", 1);
    run_options options;
    options.env = {"LC_ALL=de_DE.UTF-8"};
    const child_result r = run_program("/usr/bin/env", {"env"}, options);
    EXPECT_EQ(r.status, 0);
    std::string seen;
    for (std::size_t at = 0; (at = r.out.find("LC_ALL=", at)) != std::string::npos; at += 7)
        if (at == 0 || r.out[at - 1] == '\n')
            seen += r.out.substr(at, r.out.find('\n', at) - at) + "\n";
    EXPECT_EQ(seen, "LC_ALL=de_DE.UTF-8\n");
}

// The threads of this process, by id.
std::set<std::string> threads()
{
    std::set<std::string> ids;
    DIR* dir = opendir("/proc/self/task");
    while (const dirent* entry = dir != nullptr ? readdir(dir) : nullptr)
        if (entry->d_name[0] != '.')
            ids.insert(entry->d_name);
    if (dir != nullptr)
        closedir(dir);
    return ids;
}

// The system call a thread of this process waits in: -1 while it runs, -2
// once it has ended.
long waiting_in(const std::string& thread)
{
    std::ifstream file("/proc/self/task/" + thread + "/syscall");
    std::string first;
    if (!(file >> first))
        return -2;
    return first[0] < '0' || first[0] > '9' ? -1 : std::stol(first);
}

// A child forked to run the test's code finds every reader thread parked in
// the kernel, never inside the sanitizers' runtime whose locks the child
// would inherit taken: a reader is running when start_program returns, and
// one whose program has ended and said everything waits to be collected
// instead of ending on its own.
TEST(Process, AReaderThreadEndsOnlyWhenItsChildIsCollected)
{
    const std::set<std::string> before = threads();
    child_process child;
    start_program(child, "/bin/sh", {"sh", "-c", "echo said"});
    std::set<std::string> added = threads();
    for (const std::string& id : before)
        added.erase(id);
    ASSERT_EQ(added.size(), 1u);
    const std::string reader = *added.begin();
    ASSERT_TRUE(wait_until([&] { return has_ended(child); }, 10));
    // Everything read: it waits on its gate, and no sooner ends.
    EXPECT_TRUE(wait_until([&] { return waiting_in(reader) == SYS_futex; }, 10))
        << "reader " << reader << " in " << waiting_in(reader);
    EXPECT_EQ(threads().count(reader), 1u);
    const child_result r = finish_child(child);
    EXPECT_EQ(r.out, "said\n");
    // Joined; the kernel takes its entry away a moment after.
    EXPECT_TRUE(wait_until([&] { return threads() == before; }, 10));
}

[[gnu::noinline]] void hang_here()
{
    pause();
}

// A child running the test's code that hangs is killed at the end of its
// time, and what it said comes back with the stacks of its threads.
TEST(Process, AHungChildSaysWhereItHangs)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root's gdb may look into a process it did not start";
    if (access("/usr/bin/gdb", X_OK) != 0)
        GTEST_SKIP() << "gdb is not installed";
    const child_result r = run_in_child(
        "",
        [] {
            std::fputs("about to hang\n", stderr);
            hang_here();
        },
        0.5);
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.err.rfind("about to hang\n\nstill running after 0.5 s, killed; its stacks:\n", 0), 0u)
        << r.err;
    // Where the kernel keeps a sibling's gdb out (Yama, no CAP_SYS_PTRACE), it says so instead.
    if (r.err.find("ptrace: ") != std::string::npos && r.err.find(" in hang_here") == std::string::npos)
        GTEST_SKIP() << "gdb may not look into another process here: " << r.err;
    EXPECT_NE(r.err.find(" in hang_here"), std::string::npos) << r.err;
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
