// The writing programs follow exactly the links the kernel follows. With
// fs.protected_symlinks=1, mallory's links in a sticky world-writable
// directory lead alice's heightmap, swizzle and configctl nowhere: each is
// refused with the kernel's reason and nothing is written, as her shell's
// redirection is refused; her own links and those of the directory's owner
// still lead to their files. With fs.protected_regular=2 and
// fs.protected_fifos=1, mallory's file and FIFO in such a directory are
// refused to alice's programs as to her shell's redirection, and with both at
// 0 written as the redirection writes them. These tests set the sysctls, so
// they run alone and put back what was there however they end.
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
#include "sysctl_guard.h"

namespace {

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
    fs_sysctl_set protection("protected_symlinks", "1");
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
    fs_sysctl_set protection("protected_symlinks", "1");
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

// What alice's program and her shell do with mallory's file and FIFO in the
// sticky directory, under one setting of the two sysctls.
struct planted_case {
    std::string regular, fifos; // the sysctls' values
    std::string program, name;  // the program and the name it writes
    std::string err;            // its whole standard error
    std::string file;           // out.png afterwards
    std::string read;           // what mallory read from the FIFO
    std::string shell;          // what the shell says to "printf x > name"
};

TEST(ProtectedFiles, PlantedFilesAndFifosAreWrittenOnlyWhereTheShellWould)
{
    shared_tree tree;
    if (!tree.why_not.empty())
        GTEST_SKIP() << tree.why_not;
    const std::string sticky = tree.shared_dir("sticky", nullptr, 01777);
    const std::string refused = ": Permission denied\n";
    const std::string shell_refused = "/bin/sh: 1: cannot create ";
    const std::string malloys = "mallory's file\n";
    const planted_case cases[] = {
        {"2", "1", "swizzle", "out.png", "swizzle: out.png" + refused, malloys, "",
         shell_refused + "out.png" + refused},
        {"2", "1", "heightmap", "out.png", "heightmap: out.png" + refused, malloys, "",
         shell_refused + "out.png" + refused},
        {"2", "1", "swizzle", "fifo.png", "swizzle: fifo.png" + refused, malloys, "",
         shell_refused + "fifo.png" + refused},
        {"0", "0", "swizzle", "out.png", "", "<swizzle>", "", ""},
        {"0", "0", "heightmap", "out.png", "", "<heightmap>", "", ""},
        {"0", "0", "swizzle", "fifo.png", "", malloys, "<swizzle>", ""},
    };
    for (const planted_case& c : cases) {
        SCOPED_TRACE(c.program + " " + c.name + " with protected_regular=" + c.regular);
        fs_sysctl_set regular("protected_regular", c.regular), fifos("protected_fifos", c.fifos);
        if (!regular.why_not.empty() || !fifos.why_not.empty())
            GTEST_SKIP() << regular.why_not << fifos.why_not;
        for (const std::string& name : dir_entries(sticky))
            std::remove((sticky + "/" + name).c_str());
        tree.give(sticky + "/out.png", malloys, &tree.users.mallory, 0666);
        std::vector<std::string> mkfifo =
            as_user(tree.users.mallory, {"/usr/bin/mkfifo", "-m", "666", "fifo.png"});
        ASSERT_EQ(run_program(mkfifo[0], mkfifo, in_dir(sticky)).status, 0);
        // mallory reads what comes through her FIFO, where anything may.
        const std::string dump = tree.root / "dump";
        write_file(dump, "");
        chown(dump.c_str(), tree.users.mallory.uid, tree.users.mallory.gid);
        child_process reader;
        if (c.name == "fifo.png" && c.err.empty()) {
            std::vector<std::string> cat =
                as_user(tree.users.mallory, {"/bin/sh", "-c", "cat fifo.png > " + dump});
            start_program(reader, cat[0], cat, in_dir(sticky));
        }
        std::vector<std::string> argv = {tree.bin(c.program), tree.input, c.name};
        if (c.program == "swizzle")
            argv.push_back("bgrA");
        // A writer that opens the FIFO with nobody reading waits for good:
        // that is a failure here, not a hang.
        std::vector<std::string> full = as_user(tree.users.alice, argv);
        child_process writer;
        start_program(writer, full[0], full, in_dir(sticky));
        child_result r = finish_child(writer, 60);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
        if (reader.pid > 0)
            finish_child(reader, 60);
        std::string file = read_file(sticky + "/out.png"), read = read_file(dump);
        for (std::string* what : {&file, &read})
            for (const char* tool : {"heightmap", "swizzle"})
                if (!what->empty() && *what == tree.tool_output(tool))
                    *what = std::string("<") + tool + ">";
        EXPECT_EQ(file, c.file);
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(dir_entries(sticky), (std::vector<std::string>{"fifo.png", "out.png"}));
        // Her shell agrees, where it cannot block on the FIFO.
        if (c.name != "fifo.png" || !c.err.empty()) {
            full = as_user(tree.users.alice, {"/bin/sh", "-c", "printf x > " + c.name});
            EXPECT_EQ(run_program(full[0], full, in_dir(sticky)).err, c.shell);
        }
    }
}

// The settings file the same way: bob, in alice's group, switches her file
// in the sticky directory only where his shell could write it.
TEST(ProtectedFiles, AnotherUsersSettingsFileIsSwitchedOnlyWhereTheShellCouldWriteIt)
{
    shared_tree tree;
    if (!tree.why_not.empty())
        GTEST_SKIP() << tree.why_not;
    const std::string sticky = tree.shared_dir("sticky", nullptr, 01777);
    const std::string data = tree.root / "data";
    make_dirs(data);
    write_file(data + "/setup.config",
               "program_name Demo\nconfig_file settings.xml\ntemp_file settings.tmp\ncolumns 2\n");
    write_file(data + "/Version.txt", sticky + " 1.0\n");
    struct settings_case {
        std::string regular, err, settings;
    } cases[] = {
        {"2", "configctl: cannot write settings.xml: Permission denied\n", DETAIL_HIGH},
        {"0", "", written_in_place(DETAIL_LOW, DETAIL_HIGH)},
    };
    for (const settings_case& c : cases) {
        SCOPED_TRACE("protected_regular=" + c.regular);
        fs_sysctl_set regular("protected_regular", c.regular);
        if (!regular.why_not.empty())
            GTEST_SKIP() << regular.why_not;
        for (const std::string& name : dir_entries(sticky))
            std::remove((sticky + "/" + name).c_str());
        tree.give(sticky + "/settings.xml", DETAIL_HIGH, &tree.users.alice, 0664);
        std::vector<std::string> set =
            as_user(tree.users.bob, {tree.bin("configctl"), "--data", data, "set", "Detail", "low"});
        child_result r = run_program(set[0], set, in_dir(sticky));
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
        EXPECT_EQ(read_file(sticky + "/settings.xml"), c.settings);
    }
}

} // namespace
