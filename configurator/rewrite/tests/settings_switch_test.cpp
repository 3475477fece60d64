// Tests of the one switch: one read, every request checked against that
// text, one commit or none, and what it returns.
#include "rewrite/settings_switch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/testsupport.h"
#include "testing/worked_click.h"

namespace {

// One row: requests made on a file that starts as DETAIL_HIGH, and the outcome they must give.
struct switch_case {
    const char* name;
    std::vector<selection> wanted;
    // True hands switch_settings a null lock, so it stops short of the commit: the status is still
    // switched and the new text is returned, but the disk stays as it was.
    bool dry_run;
    switch_status status;
    std::string after; // the text the switch made
    // One message per refused request, in the order of wanted.
    std::vector<std::string> problems;
};

TEST(SettingsSwitch, OneReadOneCommitOrNothing)
{
    // In the last row the third request would be valid alone, yet the two refused ones keep it
    // from being applied, so after equals before.
    const switch_case cases[] = {
        {"a click", {{"Detail", "low"}}, false, switch_status::switched, DETAIL_LOW, {}},
        {"a dry run", {{"Detail", "low"}}, true, switch_status::switched, DETAIL_LOW, {}},
        {"the current choice", {{"Detail", "high"}}, false, switch_status::unchanged, DETAIL_HIGH, {}},
        {"no choice", {{"Detail", ""}}, false, switch_status::switched, DETAIL_NONE, {}},
        {"requests the file does not declare",
         {{"Nope", "x"}, {"Detail", "medium"}, {"Detail", "low"}},
         false,
         switch_status::undeclared,
         DETAIL_HIGH,
         {"no group 'Nope' in settings.xml", "no choice 'medium' in group 'Detail' of settings.xml"}},
    };
    for (const switch_case& c : cases) {
        // A new directory for each row, so a temporary file found below can only come from this
        // row's switch.
        temp_dir dir;
        const std::string path = dir / "settings.xml", temp = dir / "settings.tmp";
        write_file(path, DETAIL_HIGH);
        const settings_files files = files_at(path, dir.path, "settings.xml", temp);
        writers_lock held;
        ASSERT_EQ(try_lock_writers(files, &held).status, lock_status::held);
        const switch_outcome done =
            switch_settings(files, select(c.wanted, "settings.xml"), c.dry_run ? nullptr : &held);
        EXPECT_EQ(done.result.status, c.status) << c.name;
        EXPECT_EQ(done.before, DETAIL_HIGH) << c.name;
        EXPECT_EQ(done.after, c.after) << c.name;
        EXPECT_EQ(done.problems, c.problems) << c.name;
        // Only the commit writes the temporary file and replaces the settings file, so one
        // condition decides both checks; an unchanged or undeclared outcome returns before it.
        const bool written = c.status == switch_status::switched && !c.dry_run;
        EXPECT_EQ(read_file(path), written ? c.after : DETAIL_HIGH) << c.name;
        EXPECT_EQ(file_exists(temp), written) << c.name;
    }
}

TEST(SettingsSwitch, AFileThatCannotBeReadChangesNothing)
{
    temp_dir dir;
    const settings_files files = files_at(dir / "gone.xml", dir.path, "gone.xml", dir / "settings.tmp");
    writers_lock held;
    // The lock is had even though gone.xml does not exist, so the failure below comes from the
    // read.
    ASSERT_EQ(try_lock_writers(files, &held).status, lock_status::held);
    const switch_outcome done = switch_settings(files, select({{"Detail", "low"}}, "gone.xml"), &held);
    EXPECT_EQ(done.result.status, switch_status::failed);
    EXPECT_EQ(done.result.message, "Unable to read from gone.xml\n");
    EXPECT_EQ(done.result.kind, failure_kind::read);
    // The failed read returns before the requests are checked or the commit begins.
    EXPECT_FALSE(file_exists(dir / "settings.tmp"));
}

} // namespace
