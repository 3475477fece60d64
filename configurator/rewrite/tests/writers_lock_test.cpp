// Two writers of one settings file at once: clicks in two processes, each
// switching its own group back and forth under the writers' lock, must leave
// the file in one of its valid states at every moment and lose no click.
#include "rewrite/writers_lock.h"
#include "rewrite/rewrite.h"
#include "settings/settings_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "testing/process.h"
#include "testing/testsupport.h"

namespace {

// Two groups, each with two choices and a few blocks of each.
std::string two_groups()
{
    std::string text =
        "<!--\n#groups G H\n#cat G g1 g2\n#cat H h1 h2\n#set G g1\n#set H h1\n#endheader\n-->\n";
    for (int i = 0; i < 50; ++i) {
        const std::string n = std::to_string(i);
        text += "<!-- #g1 -->\n<g1 n='" + n + "'/>\n<!-- #end -->\n<!-- #g2\n<g2 n='" + n + "'/>\n#end -->\n";
        text += "<!-- #h1 -->\n<h1 n='" + n + "'/>\n<!-- #end -->\n<!-- #h2\n<h2 n='" + n + "'/>\n#end -->\n";
    }
    return text;
}

// One pass on the files; it must succeed.
void pass(const settings_files& files, pass_mode mode, const char* catagory_name, const char* group_name)
{
    ASSERT_EQ(modconfig_pass(files, mode, catagory_name, group_name).status, switch_status::switched);
}

TEST(WritersLock, TwoWindowsClickingAtOnceLoseNothing)
{
    temp_dir dir;
    std::string config = dir / "settings.xml", temp = dir / "settings.tmp";
    const settings_files files = files_at(config, dir.path, config, temp);
    const std::string start = two_groups();
    // The valid states: each group on either choice.
    std::map<std::string, std::string> states;
    for (const char* g_state : {"g1", "g2", "none"}) {
        for (const char* h_state : {"h1", "h2", "none"}) {
            write_file(config, start);
            if (std::string(g_state) != "g1")
                pass(files, pass_mode::disable, "g1", "G");
            if (std::string(g_state) == "g2")
                pass(files, pass_mode::enable, "g2", "G");
            if (std::string(h_state) != "h1")
                pass(files, pass_mode::disable, "h1", "H");
            if (std::string(h_state) == "h2")
                pass(files, pass_mode::enable, "h2", "H");
            states[read_file(config)] = std::string(g_state) + " " + h_state;
        }
    }
    ASSERT_EQ(states.size(), 9u);
    write_file(config, start);

    // An odd count ends on the second choice of each group.
    const std::string clicks = "201";
    // The states mid-click no longer exist: one switch is one commit.
    for (auto it = states.begin(); it != states.end();)
        it = it->second.find("none") != std::string::npos ? states.erase(it) : std::next(it);
    child_process g, h;
    start_program(g, CLICK_PROBE, {CLICK_PROBE, config, temp, "G", "g1", "g2", clicks});
    start_program(h, CLICK_PROBE, {CLICK_PROBE, config, temp, "H", "h1", "h2", clicks});
    int reads = 0, invalid = 0;
    for (int running = 2; running > 0;) {
        running = int(!has_ended(g)) + int(!has_ended(h));
        // Outside the lock a reader sees the file just before or after a rename.
        ++reads;
        if (states.count(read_file(config)) == 0)
            ++invalid;
    }
    const child_result g_run = finish_child(g), h_run = finish_child(h);
    EXPECT_EQ(g_run.status, 0);
    EXPECT_EQ(h_run.status, 0);
    EXPECT_EQ(g_run.out, "clicks " + clicks + " lost 0\n");
    EXPECT_EQ(h_run.out, "clicks " + clicks + " lost 0\n");
    EXPECT_EQ(invalid, 0);
    EXPECT_EQ(states[read_file(config)], "g2 h2");
    std::printf("two writers, %s clicks each: %s lost; %d reads of the file meanwhile, %d invalid\n",
                clicks.c_str(), g_run.out == h_run.out ? "none" : "some", reads, invalid);
}

// A second writer finds the lock busy while the first holds it, and gets it
// as soon as the first lets go or dies.
TEST(WritersLock, BusyWhileHeldFreeWhenTheHolderDies)
{
    temp_dir dir;
    std::string config = dir / "settings.xml", temp = dir / "settings.tmp";
    write_file(config, two_groups());
    const settings_files files = files_at(config, dir.path, config, temp);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    child_process holder;
    start_in_child(
        holder, dir.path,
        [&] {
            writers_lock held;
            char byte = try_lock_writers(files, &held).status == lock_status::held ? 'y' : 'n';
            if (write(ready[1], &byte, 1) != 1)
                _exit(1);
            pause();
        },
        false);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'y');
    writers_lock mine;
    EXPECT_EQ(try_lock_writers(files, &mine).status, lock_status::busy);
    kill_child(holder);
    EXPECT_EQ(try_lock_writers(files, &mine).status, lock_status::held);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(dir_entries(dir.path), (std::vector<std::string>{"settings.xml", "settings.xml.lock"}));
}

} // namespace
