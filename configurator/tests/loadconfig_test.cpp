// Tests of the configurator's LoadConfig: where the settings file is found,
// the fatal stops, and GROUPS and CATS as lists of the model it read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "configurator/wrappers.h"
#include "settings/datadir.h"
#include "settings/setupfile.h"
#include "testing/process.h"
#include "testing/testsupport.h"

namespace {

// Both lists as text, every node from the global one on: "name=setting" for a
// group and "group/name:info" for a choice, "~" for a null string.
std::string text_or_null(const char* s)
{
    return s != nullptr ? s : "~";
}

std::string dump_groups()
{
    std::string out;
    for (const group* g = &GROUPS; g != nullptr; g = g->next)
        out += "[" + text_or_null(g->name) + "=" + text_or_null(g->setting) + "]";
    return out;
}

std::string dump_cats()
{
    std::string out;
    for (const catagory* c = &CATS; c != nullptr; c = c->next)
        out += "[" + text_or_null(c->group) + "/" + text_or_null(c->name) + ":" + text_or_null(c->info) + "]";
    return out;
}

// Loads the file named name from directory cwd (data directory: data_dir) in a
// child, as the configurator's LoadConfig, and prints where it came from and
// the groups.
child_result load_in(const std::string& cwd, const std::string& data_dir, const char* name)
{
    return run_in_child(cwd, [&] {
        std::strcpy(origpath, data_dir.c_str());
        CONFIG.config_file = const_cast<char*>(name);
        LoadConfig();
        std::printf("%d %s\n", origconfig ? 1 : 0, dump_groups().c_str());
    });
}

TEST(ModelFile, TheListsHoldTheModelInHeaderOrder)
{
    temp_dir here, data;
    write_file(here / "settings.xml",
               "#groups Resolution Detail\n#cat Resolution 640x480 800x600\n"
               "#cat Detail low high\n#set Resolution 800x600\n#desc 640x480 Small window\n");
    child_result r = run_in_child(here.path, [&] {
        std::strcpy(origpath, data.path.c_str());
        CONFIG.config_file = const_cast<char*>("settings.xml");
        LoadConfig();
        // Built anew, the lists hold the second file's model alone.
        LoadConfig();
        std::printf("%s\n%s\n", dump_groups().c_str(), dump_cats().c_str());
    });
    EXPECT_EQ(
        r.out,
        "[Resolution=800x600][Detail=~][~=~]\n"
        "[Resolution/640x480:Small window][Resolution/800x600:~][Detail/low:~][Detail/high:~][~/~:~]\n");
    EXPECT_EQ(r.err, "");
}

TEST(ModelFile, WorkingDirectoryFirstThenDataDirectory)
{
    temp_dir here, data;
    write_file(data / "settings.xml", "#groups FromData\n");
    child_result r = load_in(here.path, data.path, "settings.xml");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "1 [FromData=~][~=~]\n");
    EXPECT_EQ(r.err, "");

    write_file(here / "settings.xml", "#groups FromHere\n");
    r = load_in(here.path, data.path, "settings.xml");
    EXPECT_EQ(r.out, "0 [FromHere=~][~=~]\n");
}

TEST(ModelFile, UnreadableEverywhereIsFatal)
{
    temp_dir here, data;
    child_result r = load_in(here.path, data.path, "settings.xml");
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Unable to read from settings.xml\n  (No such file or directory)\n");
}

// A FIFO, a device or a directory in the settings file's place is refused at
// once, even with a good copy in the data directory: reading one would hang
// or never end.
TEST(ModelFile, OnlyARegularFileIsRead)
{
    temp_dir here, data;
    write_file(data / "settings.xml", "#groups A\n");
    ASSERT_EQ(mkfifo((here / "settings.xml").c_str(), 0600), 0);
    child_result r = load_in(here.path, data.path, "settings.xml");
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Unable to read from settings.xml\n  (not a regular file)\n");
    std::remove((here / "settings.xml").c_str());
    ASSERT_EQ(symlink("/dev/zero", (here / "settings.xml").c_str()), 0);
    r = load_in(here.path, data.path, "settings.xml");
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Unable to read from settings.xml\n  (not a regular file)\n");
    r = load_in(here.path, data.path, "/dev/zero");
    EXPECT_EQ(r.err, "Unable to read from /dev/zero\n  (not a regular file)\n");
}

} // namespace
