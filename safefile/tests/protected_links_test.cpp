// The writing programs follow exactly the links the kernel follows. With
// fs.protected_symlinks=1, mallory's links in a sticky world-writable
// directory lead alice's heightmap, swizzle and configctl nowhere: each is
// refused with the kernel's reason and nothing is written, as her shell's
// redirection is refused; her own links and those of the directory's owner
// still lead to their files. These tests set the sysctl, so they run alone
// and put back what it was however they end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "shared_tree.h"

namespace {

constexpr char sysctl_path[] = "/proc/sys/fs/protected_symlinks";

// Writes text to the sysctl; false when it cannot.
bool set_sysctl(const std::string& text)
{
    int fd = open(sysctl_path, O_WRONLY | O_CLOEXEC);
    bool done = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0)
        close(fd);
    return done;
}

// fs.protected_symlinks set to 1 while the guard lives; why_not says why it
// could not be set (empty when it is). A watcher process puts the old value
// back should the test die without its destructor (a crash, a kill): it
// waits for the end of a pipe that only the test holds open.
struct protected_symlinks_on {
    std::string before;
    std::string why_not;
    pid_t watcher = -1;
    int alive = -1;

    protected_symlinks_on()
    {
        if (!file_exists(sysctl_path)) {
            why_not = "no fs.protected_symlinks to set in this kernel";
            return;
        }
        before = read_file(sysctl_path);
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        watcher = fork();
        if (watcher == 0) {
            close(ends[1]);
            char byte;
            while (read(ends[0], &byte, 1) != 0 && errno == EINTR) {
            }
            set_sysctl(before);
            _exit(0);
        }
        close(ends[0]);
        alive = ends[1];
        if (!set_sysctl("1\n"))
            why_not = std::string("cannot set fs.protected_symlinks (needs root and a writable /proc/sys): ")
                      + std::strerror(errno);
    }
    ~protected_symlinks_on()
    {
        if (why_not.empty() && !set_sysctl(before))
            ADD_FAILURE() << "cannot put back fs.protected_symlinks " << before;
        close(alive);
        if (watcher > 0)
            waitpid(watcher, nullptr, 0);
    }
    protected_symlinks_on(const protected_symlinks_on&) = delete;
    protected_symlinks_on& operator=(const protected_symlinks_on&) = delete;
};

// The text of the link at path, or "" where it is no link.
std::string link_text(const std::string& path)
{
    char text[4096];
    ssize_t got = readlink(path.c_str(), text, sizeof text);
    return got > 0 ? "-> " + std::string(text, static_cast<std::size_t>(got)) : std::string();
}

// Every entry of dir with what it holds: a link's text, a file's bytes (an
// image shown as <heightmap> or <swizzle>), one line each.
std::string state_of(const shared_tree& tree, const std::string& dir)
{
    std::string state;
    for (const std::string& name : dir_entries(dir)) {
        const std::string path = dir + "/" + name;
        std::string what = link_text(path);
        if (what.empty()) {
            what = read_file(path);
            for (const char* tool : {"heightmap", "swizzle"})
                if (what == tree.tool_output(tool))
                    what = std::string("<") + tool + ">";
        }
        state += name + ": " + what + "\n";
    }
    return state;
}

// A program run by alice in the sticky directory on a name there.
struct link_case {
    std::string program; // heightmap or swizzle
    std::string name;    // the name in the sticky directory
    std::string err;     // the program's whole standard error
    std::string shell;   // what the shell says to "echo x > name"
    std::string alices;  // alice's directory afterwards
};

TEST(ProtectedLinks, LinksTheKernelRefusesAreRefusedAndNothingIsWritten)
{
    shared_tree tree;
    if (!tree.why_not.empty())
        GTEST_SKIP() << tree.why_not;
    const std::string sticky = tree.shared_dir("sticky", nullptr, 01777);
    const std::string alices = tree.shared_dir("alices", &tree.users.alice, 0755);
    protected_symlinks_on protection;
    if (!protection.why_not.empty())
        GTEST_SKIP() << protection.why_not;
    const std::string refused = ": Permission denied\n";
    const std::string shell_refused = "/bin/sh: 1: cannot create ";
    const std::string notes = "notes.txt: alice's notes\n";
    const std::string untouched = "mine.png: alice's image\n" + notes;
    const link_case cases[] = {
        // mallory's link to alice's file, to a name in her directory, to a descriptor
        {"swizzle", "notes.png", "swizzle: notes.png" + refused, shell_refused + "notes.png" + refused,
         untouched},
        {"heightmap", "notes.png", "heightmap: notes.png" + refused, shell_refused + "notes.png" + refused,
         untouched},
        {"swizzle", "new.png", "swizzle: new.png" + refused, shell_refused + "new.png" + refused, untouched},
        {"heightmap", "stdout.png", "heightmap: stdout.png" + refused, shell_refused + "stdout.png" + refused,
         untouched},
        // alice's own link and the directory owner's lead to their files
        {"swizzle", "own.png", "", "", "mine.png: <swizzle>\n" + notes},
        {"heightmap", "owners.png", "", "", "made.png: <heightmap>\n" + untouched},
    };
    for (const link_case& c : cases) {
        SCOPED_TRACE(c.program + " " + c.name);
        for (const std::string& name : dir_entries(alices))
            std::remove((alices + "/" + name).c_str());
        for (const std::string& name : dir_entries(sticky))
            std::remove((sticky + "/" + name).c_str());
        tree.give(alices + "/notes.txt", "alice's notes", &tree.users.alice, 0644);
        tree.give(alices + "/mine.png", "alice's image", &tree.users.alice, 0644);
        const std::vector<std::pair<const test_user*, std::vector<std::string>>> links = {
            {&tree.users.mallory, {alices + "/notes.txt", "notes.png"}},
            {&tree.users.mallory, {alices + "/new.png", "new.png"}},
            {&tree.users.mallory, {"/dev/stdout", "stdout.png"}},
            {&tree.users.alice, {alices + "/mine.png", "own.png"}},
            {nullptr, {alices + "/made.png", "owners.png"}},
        };
        for (const auto& link : links) {
            std::vector<std::string> ln = {"/bin/ln", "-s", link.second[0], link.second[1]};
            if (link.first != nullptr)
                ln = as_user(*link.first, ln);
            child_result r = run_program(ln[0], ln, in_dir(sticky));
            ASSERT_EQ(r.status, 0) << r.err;
        }
        const std::string links_before = state_of(tree, sticky);
        std::vector<std::string> argv = {tree.bin(c.program), tree.input, c.name};
        if (c.program == "swizzle")
            argv.push_back("bgrA");
        std::vector<std::string> full = as_user(tree.users.alice, argv);
        child_result r = run_program(full[0], full, in_dir(sticky));
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(state_of(tree, alices), c.alices);
        EXPECT_EQ(state_of(tree, sticky), links_before);
        // Her shell agrees about the link.
        full = as_user(tree.users.alice, {"/bin/sh", "-c", "echo x > " + c.name});
        EXPECT_EQ(run_program(full[0], full, in_dir(sticky)).err, c.shell);
    }
}

// The settings file takes the same way: behind mallory's link in the sticky
// directory that Version.txt names, alice's settings file is neither read nor
// switched, and no lock is made for it; behind her own link it is switched
// and the link stays.
TEST(ProtectedLinks, SettingsFileBehindALinkIsSwitchedOnlyWhereTheKernelFollowsIt)
{
    shared_tree tree;
    if (!tree.why_not.empty())
        GTEST_SKIP() << tree.why_not;
    const std::string sticky = tree.shared_dir("sticky", nullptr, 01777);
    const std::string alices = tree.shared_dir("alices", &tree.users.alice, 0755);
    const std::string data = tree.root / "data";
    make_dirs(data);
    write_file(data + "/setup.config",
               "program_name Demo\nconfig_file settings.xml\ntemp_file settings.tmp\ncolumns 2\n");
    write_file(data + "/Version.txt", sticky + " 1.0\n");
    protected_symlinks_on protection;
    if (!protection.why_not.empty())
        GTEST_SKIP() << protection.why_not;
    struct settings_case {
        const test_user* linker;
        std::string err, settings;
    } cases[] = {
        {&tree.users.mallory, "configctl: cannot read settings.xml in " + sticky + " nor in " + data + "\n",
         DETAIL_HIGH},
        {&tree.users.alice, "", DETAIL_LOW},
    };
    for (const settings_case& c : cases) {
        SCOPED_TRACE(c.linker->name);
        for (const std::string& name : dir_entries(sticky))
            std::remove((sticky + "/" + name).c_str());
        tree.give(alices + "/settings.xml", DETAIL_HIGH, &tree.users.alice, 0644);
        std::vector<std::string> ln =
            as_user(*c.linker, {"/bin/ln", "-s", alices + "/settings.xml", "settings.xml"});
        ASSERT_EQ(run_program(ln[0], ln, in_dir(sticky)).status, 0);
        const std::string links = state_of(tree, sticky);
        std::vector<std::string> set =
            as_user(tree.users.alice, {tree.bin("configctl"), "--data", data, "set", "Detail", "low"});
        child_result r = run_program(set[0], set, in_dir(alices));
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
        EXPECT_EQ(read_file(alices + "/settings.xml"), c.settings);
        // The switch's temporary file aside, the link is all there is.
        std::remove((sticky + "/settings.tmp").c_str());
        EXPECT_EQ(state_of(tree, sticky), links);
    }
}

} // namespace
