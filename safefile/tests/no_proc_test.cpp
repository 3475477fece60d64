// The writing programs where /proc is not there (a chroot, a container): run
// by alice in a mount namespace whose /proc is an empty file system, each
// replaces its file as it does with /proc, an existing temporary file
// included, and leaves nothing beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shared_tree.h"

namespace {

// argv run as user in a mount namespace of its own with an empty /proc.
std::vector<std::string> without_proc(const test_user& user, const std::vector<std::string>& argv)
{
    std::vector<std::string> full = {"/usr/bin/unshare",
                                     "--mount",
                                     "--propagation",
                                     "private",
                                     "/bin/sh",
                                     "-c",
                                     "mount -t tmpfs lc-noproc /proc && exec \"$@\"",
                                     "sh"};
    const std::vector<std::string> as = as_user(user, argv);
    full.insert(full.end(), as.begin(), as.end());
    return full;
}

TEST(NoProc, EveryProgramReplacesItsFileWithoutProc)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' runtime reads its options, and LeakSanitizer the
    // threads it stops, from /proc: without it every program reports a
    // failure of its own at exit.
    GTEST_SKIP() << "a sanitizer build's programs cannot run without /proc";
#endif
    shared_tree tree;
    if (!tree.why_not.empty())
        GTEST_SKIP() << tree.why_not;
    if (access("/usr/bin/unshare", X_OK) != 0)
        GTEST_SKIP() << "no unshare(1) to make a mount namespace";
    const std::string alices = tree.shared_dir("alices", &tree.users.alice, 0755);
    for (const program_case& c : tree.programs(alices, true)) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : dir_entries(alices))
            std::remove((alices + "/" + name).c_str());
        tree.give(c.target, c.old_text, &tree.users.alice, 0644);
        // The switch's temporary file of an earlier switch, to be replaced.
        tree.give(alices + "/settings.tmp", "an earlier switch's text\n", &tree.users.alice, 0644);
        const std::vector<std::string> argv = without_proc(tree.users.alice, c.argv);
        child_result r = run_program(argv[0], argv, in_dir(alices));
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(read_file(c.target), c.new_text);
        const bool switched = c.name == "configctl";
        EXPECT_EQ(read_file(alices + "/settings.tmp"), switched ? DETAIL_LOW : "an earlier switch's text\n");
        std::vector<std::string> expected = {"settings.tmp", c.target.substr(alices.size() + 1)};
        if (switched)
            expected.push_back("settings.xml.lock");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(dir_entries(alices), expected);
    }
}

} // namespace
