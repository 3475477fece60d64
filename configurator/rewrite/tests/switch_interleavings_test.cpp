// Another writer at every step of one switch, on purpose: the switch's seam
// runs, at one chosen step, either another writer's whole switch of another
// group (under the lock, so one that must wait runs beside and is waited
// for) or a plain rename of a new file over the settings file, as an editor
// or a writer that takes no lock does. Each row ends with both changes in the
// file, or with a clear failure and the other's text whole; never a success
// for what was lost, never a stray name.
#include "rewrite/settings_switch.h"
#include "rewrite/writers_lock.h"
#include "settings/settings_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "testing/testsupport.h"

namespace {

const std::string START =
    "<!--\n#groups G H\n#cat G g1 g2\n#cat H h1 h2\n#set G g1\n#set H h1\n#endheader\n-->\n"
    "<!-- #g1 -->\n<g1/>\n<!-- #end -->\n<!-- #g2\n<g2/>\n#end -->\n"
    "<!-- #h1 -->\n<h1/>\n<!-- #end -->\n<!-- #h2\n<h2/>\n#end -->\n";

std::string with(const std::string& text, const std::vector<selection>& wanted)
{
    return apply_selections(text, read_model(text), wanted);
}

enum class other_writer {
    switch_once,  // another writer's whole switch of H, once
    rename_once,  // a new file with H switched renamed over the settings file, once
    rename_every, // the same at every time the step comes
};

struct interleaving {
    const char* name;
    switch_step step;
    other_writer other;
};

// The other writer's switch of H to h2, with the lock.
switch_result other_switch(const settings_files& files)
{
    writers_lock held;
    const lock_attempt got = lock_writers_waiting(files, 30, &held, [] {});
    if (got.status != lock_status::held)
        return switch_result{};
    return switch_settings(files, select({{"H", "h2"}}, files.settings_name), &held).result;
}

// A new file holding the settings file's text with H switched, renamed over it.
void rename_over(const temp_dir& dir, const std::string& path)
{
    const std::string renamed = dir / "edited.xml";
    write_file(renamed, with(read_file(path), {{"H", "h2"}}));
    ASSERT_EQ(std::rename(renamed.c_str(), path.c_str()), 0);
}

TEST(SwitchInterleavings, AnotherWriterAtEveryStepLosesNothing)
{
    const std::vector<interleaving> rows = {
        {"switch after the lock file is opened", switch_step::lock_opened, other_writer::switch_once},
        {"switch after flock", switch_step::locked, other_writer::switch_once},
        {"switch after the read", switch_step::read, other_writer::switch_once},
        {"switch after the temporary file", switch_step::temp_written, other_writer::switch_once},
        {"switch after the name is opened", switch_step::name_opened, other_writer::switch_once},
        {"switch before the replacement", switch_step::before_replace, other_writer::switch_once},
        {"rename after the lock file is opened", switch_step::lock_opened, other_writer::rename_once},
        {"rename after flock", switch_step::locked, other_writer::rename_once},
        {"rename after the read", switch_step::read, other_writer::rename_once},
        {"rename after the temporary file", switch_step::temp_written, other_writer::rename_once},
        {"rename after the name is opened", switch_step::name_opened, other_writer::rename_once},
        {"rename before the replacement", switch_step::before_replace, other_writer::rename_once},
        {"rename before every replacement", switch_step::before_replace, other_writer::rename_every},
        {"rename after every read", switch_step::read, other_writer::rename_every},
    };
    const std::string both = with(START, {{"G", "g2"}, {"H", "h2"}});
    for (const interleaving& row : rows) {
        temp_dir dir;
        const std::string path = dir / "settings.xml";
        write_file(path, START);
        const settings_files files = files_at(path, dir.path, "settings.xml", dir / "settings.tmp");
        std::thread beside;
        switch_result theirs;
        int times = 0;
        const switch_seam seam = [&](switch_step step) {
            if (step != row.step || (times++ > 0 && row.other != other_writer::rename_every))
                return;
            if (row.other != other_writer::switch_once) {
                rename_over(dir, path);
                return;
            }
            beside = std::thread([&] { theirs = other_switch(files); });
            // Before the lock is ours the other writer finishes first.
            if (step == switch_step::lock_opened)
                beside.join();
        };
        switch_outcome ours;
        {
            writers_lock held;
            ASSERT_EQ(lock_writers_waiting(
                          files, 30, &held, [] {}, seam)
                          .status,
                      lock_status::held)
                << row.name;
            ours = switch_settings(files, select({{"G", "g2"}}, "settings.xml"), &held, seam);
        }
        if (beside.joinable())
            beside.join();
        if (row.other == other_writer::switch_once) {
            EXPECT_EQ(theirs.status, switch_status::switched) << row.name;
        }
        if (row.other == other_writer::rename_every) {
            EXPECT_EQ(ours.result.status, switch_status::failed) << row.name;
            EXPECT_TRUE(ours.result.changed) << row.name;
            EXPECT_EQ(ours.result.message, "settings.xml changed while being switched; nothing changed\n")
                << row.name;
            EXPECT_EQ(read_file(path), with(START, {{"H", "h2"}})) << row.name;
        } else {
            EXPECT_EQ(ours.result.status, switch_status::switched) << row.name;
            EXPECT_EQ(read_file(path), both) << row.name;
        }
        EXPECT_EQ(dir_entries(dir.path),
                  (std::vector<std::string>{"settings.tmp", "settings.xml", "settings.xml.lock"}))
            << row.name;
    }
}

// The lock's name is worked out from the file the name leads to; a file
// renamed over it while that is done leaves the name as it is, never one
// made of what the kernel says of the file that lost it.
TEST(SwitchInterleavings, LockNameWorkedOutWhileAFileIsRenamedOverTheSettingsFile)
{
    temp_dir dir;
    const std::string path = dir / "settings.xml";
    write_file(path, START);
    int renames = 0;
    std::string lock_path;
    const int error = lock_path_of(path, &lock_path, [&](safe_step step) {
        if (step == safe_step::name_opened && renames++ == 0)
            rename_over(dir, path);
    });
    EXPECT_EQ(error, 0);
    EXPECT_EQ(lock_path, path + ".lock");
    EXPECT_EQ(renames, 2);
    EXPECT_EQ(dir_entries(dir.path), (std::vector<std::string>{"settings.xml"}));
}

} // namespace
