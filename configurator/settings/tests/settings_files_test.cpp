// Tests of the files value: where the settings, lock and temporary files are.
#include "settings/settings_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "testing/testsupport.h"

namespace {

TEST(SettingsFiles, PlainNameOrDataDirectory)
{
    const settings_files here = make_settings_files("/opt/game/data", "settings.xml", "settings.tmp", false);
    EXPECT_EQ(here.settings_path, "settings.xml");
    EXPECT_EQ(here.settings_name, "settings.xml");
    EXPECT_EQ(here.lock_path, "settings.xml.lock");
    EXPECT_EQ(here.temp_paths, (std::vector<std::string>{"settings.tmp", "/opt/game/data/settings.tmp"}));
    EXPECT_EQ(here.temp_name, "settings.tmp");
    EXPECT_EQ(here.data_dir, "/opt/game/data");

    const settings_files there = make_settings_files("/opt/game/data", "settings.xml", "settings.tmp", true);
    EXPECT_EQ(there.settings_path, "/opt/game/data/settings.xml");
    EXPECT_EQ(there.settings_name, "settings.xml");
    // No such directory here: no lock's name, and the reason why.
    EXPECT_EQ(there.lock_path, "");
    EXPECT_EQ(there.lock_error, ENOENT);
}

// The lock file lies beside the file the links end at, so every name of the
// settings file shares one lock.
TEST(SettingsFiles, LockFileBesideTheLinksTarget)
{
    temp_dir dir, other;
    write_file(other / "real.xml", "x\n");
    ASSERT_EQ(symlink((other / "real.xml").c_str(), (dir / "settings.xml").c_str()), 0);
    const settings_files files = files_at(dir / "settings.xml", dir.path, "settings.xml", "settings.tmp");
    EXPECT_EQ(files.settings_path, dir / "settings.xml");
    EXPECT_EQ(files.lock_path, other / "real.xml.lock");
}

} // namespace
