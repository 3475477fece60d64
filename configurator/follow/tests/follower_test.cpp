// The follower on a real main loop, monitored and with polling forced: each
// way a file changes is told of once its stamp differs, a file that went is
// looked for until it is back, and the header's shape is taken once.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "follow/follower.h"
#include "testing/testsupport.h"

namespace {

// Runs the default main context until done() or, as a failure, a minute.
bool run_until(const std::function<bool()>& done)
{
    const gint64 end = g_get_monotonic_time() + 60 * G_USEC_PER_SEC;
    const guint tick = g_timeout_add(
        10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!done() && g_get_monotonic_time() < end)
        g_main_context_iteration(nullptr, TRUE);
    g_source_remove(tick);
    return done();
}

struct followed_file {
    explicit followed_file(bool kernel_tells_nothing)
    {
        write_file(path, "one\n");
        f.path = path;
        f.changed = [this] { ++changes; };
        f.look = [this] {
            ++looks;
            return file_exists(path);
        };
        mark_seen(f);
        faults.kernel_tells_nothing = kernel_tells_nothing;
    }
    ~followed_file() { unfollow(f); }
    // Waits for one more change than before.
    bool told()
    {
        const int before = changes;
        return run_until([&] { return changes > before; });
    }
    temp_dir t;
    const std::string path = t / "settings.xml";
    follow_faults faults;
    file_follower f;
    int changes = 0;
    int looks = 0;
};

class Follower : public testing::TestWithParam<bool> {};

TEST_P(Follower, TellsOfEveryWayTheFileChanges)
{
    followed_file file(GetParam());
    EXPECT_EQ(follow_file(file.f, file.faults), GetParam());
    EXPECT_EQ(file.f.watches.empty(), GetParam());

    write_file(file.path, "two, longer\n");
    EXPECT_TRUE(file.told()) << "write in place";
    write_file(file.t / "new", "three\n");
    ASSERT_EQ(std::rename((file.t / "new").c_str(), file.path.c_str()), 0);
    EXPECT_TRUE(file.told()) << "rename over it";

    ASSERT_EQ(std::remove(file.path.c_str()), 0);
    EXPECT_TRUE(file.told()) << "removal";
    look_until_back(file.f);
    // Polling looks on by itself; the monitored follower looks for the file.
    write_file(file.path, "back\n");
    if (GetParam()) {
        EXPECT_TRUE(file.told()) << "back";
        EXPECT_EQ(file.looks, 0);
    } else {
        EXPECT_TRUE(run_until([&] { return file.f.back_timer == 0; })) << "back";
        EXPECT_GE(file.looks, 1);
        EXPECT_FALSE(file.f.watches.empty());
        // Monitored anew once back.
        write_file(file.path, "back again\n");
        EXPECT_TRUE(file.told()) << "write after the return";
    }
}

// The directory moved away takes the file along; a new one in its place is
// monitored once the file in it can be read.
TEST(FollowerDirectory, ADirectoryMovedAwayIsHeardOfAndANewOneFollowed)
{
    temp_dir t;
    const std::string dir = t / "game", path = dir + "/settings.xml";
    make_dirs(dir);
    write_file(path, "one\n");
    int changes = 0;
    file_follower f;
    f.path = path;
    f.changed = [&] { ++changes; };
    f.look = [&] { return file_exists(path); };
    mark_seen(f);
    ASSERT_FALSE(follow_file(f));
    ASSERT_EQ(std::rename(dir.c_str(), (t / "away").c_str()), 0);
    EXPECT_TRUE(run_until([&] { return changes == 1; }));
    look_until_back(f);
    make_dirs(dir);
    write_file(path, "two, longer\n");
    EXPECT_TRUE(run_until([&] { return f.back_timer == 0; }));
    write_file(path, "three, longer still\n");
    EXPECT_TRUE(run_until([&] { return changes == 2; }));
    unfollow(f);
}

INSTANTIATE_TEST_SUITE_P(MonitoredOrPolling, Follower, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) {
                             return p.param ? "Polling" : "Monitored";
                         });

TEST(FollowerShape, AHeaderChangeIsTakenOnce)
{
    file_follower f;
    const std::string header = "#groups A\n#cat A x y\n#set A x\n#endheader\n";
    EXPECT_TRUE(header_changed(f, header));
    EXPECT_FALSE(header_changed(f, header));
    // Another setting keeps the shape; another choice does not.
    EXPECT_FALSE(header_changed(f, "#groups A\n#cat A x y\n#set A y\n#endheader\n"));
    EXPECT_TRUE(header_changed(f, "#groups A\n#cat A x y z\n#set A y\n#endheader\n"));
}

} // namespace
