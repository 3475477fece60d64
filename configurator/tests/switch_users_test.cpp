// Two users who share a game, against the real configctl run as lc-alice and
// lc-bob of the group lc-game: the writers' lock is never skipped, only the
// settings file's writers can hold it, and hundreds of switches by both at
// once, with readers sampling the file, lose nothing and break nothing.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "testing/process.h"
#include "testing/testsupport.h"
#include "testing/users.h"

namespace {

namespace fs = std::filesystem;

// Two groups, G and H, of two choices each; "12" has g1 and h2 live.
std::string text_for(const std::string& chosen)
{
    std::string text = std::string("<!--\n#groups G H\n#cat G g1 g2\n#cat H h1 h2\n#set G g") + chosen[0]
                       + "\n#set H h" + chosen[1] + "\n#endheader\n-->\n";
    for (int n = 0; n < 20; ++n)
        for (const char* name : {"g1", "g2", "h1", "h2"}) {
            const bool live = chosen[name[0] == 'g' ? 0 : 1] == name[1];
            text += live ? std::string("<!-- #") + name + " -->\n<x/>\n<!-- #end -->\n"
                         : std::string("<!-- #") + name + "\n<x/>\n#end -->\n";
        }
    return text;
}

// A game whose player's directory and settings file belong to alice; dir_mode
// and file_mode are theirs, the group is lc-game.
struct shared_game {
    shared_game(const shared_group_users& u, mode_t dir_mode, mode_t file_mode) : users(u)
    {
        chmod(root.c_str(), 0755);
        make_dirs(data);
        make_dirs(user);
        write_file(data + "/setup.config",
                   "program_name Demo\nconfig_file settings.xml\ntemp_file settings.tmp\ncolumns 3\n");
        write_file(data + "/Version.txt", user + " 1.0\n");
        write_file(settings_path(), text_for("11"));
        EXPECT_EQ(chown(user.c_str(), u.alice.uid, u.game_gid), 0);
        EXPECT_EQ(chown(settings_path().c_str(), u.alice.uid, u.game_gid), 0);
        chmod(user.c_str(), dir_mode);
        chmod(settings_path().c_str(), file_mode);
    }
    std::vector<std::string> args(const test_user& who, const std::string& group,
                                  const std::string& choice) const
    {
        return as_user(who, {CONFIGCTL, "--data", data, "set", group, choice});
    }
    child_result set(const test_user& who, const std::string& group, const std::string& choice,
                     run_options options = {}) const
    {
        options.cwd = root;
        return run_program(SETPRIV, args(who, group, choice), options);
    }
    std::string settings_path() const { return user + "/settings.xml"; }
    std::string lock_path() const { return user + "/settings.xml.lock"; }
    std::string temp_path() const { return user + "/settings.tmp"; }
    shared_group_users users;
    temp_dir t;
    const std::string root = fs::canonical(t.path).string();
    const std::string data = root + "/data";
    const std::string user = root + "/user";
};

std::string mode_owner_group(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return "missing";
    char text[64];
    std::snprintf(text, sizeof text, "%04o %u %u", st.st_mode & 07777, st.st_uid, st.st_gid);
    return text;
}

std::string expected_mode(mode_t mode, const test_user& owner, gid_t group)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04o %u %u", mode, owner.uid, group);
    return text;
}

// Something mallory leaves at a name in a directory everybody may write.
struct planted_lock {
    const char* kind; // as a refusal names it
    std::function<void(const std::string&)> plant;
};

#define NEED_USERS(u)                                                                                        \
    const shared_group_users u = get_shared_group_users();                                                   \
    if (!u.why_not.empty())                                                                                  \
    GTEST_SKIP() << u.why_not

TEST(SwitchUsers, WithoutALockNothingIsWritten)
{
    NEED_USERS(u);
    // Bob may write the file but may neither make a lock file in alice's
    // directory nor list it.
    shared_game game(u, 0711, 0666);
    child_result r = game.set(u.bob, "G", "g2");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "configctl: cannot lock " + game.lock_path() + ": Permission denied\n");
    EXPECT_EQ(read_file(game.settings_path()), text_for("11"));
    EXPECT_EQ(dir_entries(game.user), std::vector<std::string>{"settings.xml"});
}

TEST(SwitchUsers, TheFirstWriterWhoCanMakesTheLockForEveryWriter)
{
    NEED_USERS(u);
    shared_game game(u, 0755, 0664);
    // Before alice made it, bob finds no lock and writes nothing.
    child_result r = game.set(u.bob, "G", "g2");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "configctl: cannot lock " + game.lock_path() + ": Permission denied\n");
    EXPECT_EQ(read_file(game.settings_path()), text_for("11"));
    r = game.set(u.alice, "H", "h2");
    EXPECT_EQ(r.status, 0) << r.err;
    // Read bits for the owner and the group, who may write the file.
    EXPECT_EQ(mode_owner_group(game.lock_path()), expected_mode(0440, u.alice, u.game_gid));
    r = game.set(u.bob, "G", "g2");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(game.settings_path()), text_for("22"));
}

TEST(SwitchUsers, OnlyTheFilesWritersCanHoldTheLock)
{
    NEED_USERS(u);
    // Only alice may write the file; today's lock files were readable by all.
    shared_game game(u, 0755, 0644);
    write_file(game.lock_path(), "");
    EXPECT_EQ(chown(game.lock_path().c_str(), u.alice.uid, u.alice.gid), 0);
    chmod(game.lock_path().c_str(), 0444);
    child_result r = game.set(u.alice, "G", "g2");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(mode_owner_group(game.lock_path()), expected_mode(0400, u.alice, u.game_gid));
    // Bob can no longer open it, so he cannot hang alice's switches.
    r = run_program(SETPRIV, as_user(u.bob, {"/usr/bin/flock", "-n", game.lock_path(), "true"}),
                    in_dir(game.root));
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(game.set(u.alice, "G", "g1").status, 0);
}

TEST(SwitchUsers, ALockFileMadeWhileTheFileWasReadOnlyIsMendedLater)
{
    NEED_USERS(u);
    shared_game game(u, 0755, 0444);
    child_result r = game.set(u.alice, "G", "g2");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "configctl: cannot write settings.xml: Permission denied\n");
    // Nobody may write the file, so nobody may read the lock, its owner neither.
    EXPECT_EQ(mode_owner_group(game.lock_path()), expected_mode(0000, u.alice, u.game_gid));
    r = game.set(u.alice, "G", "g2");
    EXPECT_EQ(r.err, "configctl: cannot lock " + game.lock_path() + ": Permission denied\n");
    chmod(game.settings_path().c_str(), 0644);
    r = game.set(u.alice, "G", "g2");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(mode_owner_group(game.lock_path()), expected_mode(0400, u.alice, u.game_gid));
    EXPECT_EQ(read_file(game.settings_path()), text_for("21"));
}

TEST(SwitchUsers, BobSwitchesAfterAliceInASharedStickyDirectory)
{
    NEED_USERS(u);
    umask(022);
    // The per-user directory of a group: each member may add files, none may
    // remove another's.
    shared_game game(u, 03775, 0664);
    child_result r = game.set(u.alice, "G", "g2");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string left = read_file(game.temp_path());
    EXPECT_EQ(left, text_for("21"));
    EXPECT_EQ(mode_owner_group(game.temp_path()), expected_mode(0644, u.alice, u.game_gid));
    // Alice's temporary file is never read again: bob leaves it and switches.
    for (const char* choice : {"h2", "h1", "h2"}) {
        r = game.set(u.bob, "H", choice);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(read_file(game.settings_path()), text_for("22"));
    EXPECT_EQ(read_file(game.temp_path()), left);
    EXPECT_EQ(mode_owner_group(game.temp_path()), expected_mode(0644, u.alice, u.game_gid));
    // Alice's own leftover is hers to replace.
    r = game.set(u.alice, "G", "g1");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(game.temp_path()), text_for("12"));
    EXPECT_EQ(read_file(game.settings_path()), text_for("12"));
}

TEST(SwitchUsers, WhatAnotherUserPlantsAtTheTemporaryNameIsLeftAsItIs)
{
    NEED_USERS(u);
    // A sticky directory everybody may write, such as /tmp, as the player's.
    shared_game game(u, 01777, 0660);
    ASSERT_EQ(chown(game.user.c_str(), 0, 0), 0);
    const std::string notes = game.root + "/notes";
    write_file(notes, "alice's notes\n");
    const planted_lock plants[] = {
        {"a link to alice's notes",
         [&](const std::string& p) { EXPECT_EQ(symlink(notes.c_str(), p.c_str()), 0); }},
        {"a FIFO", [](const std::string& p) { EXPECT_EQ(mkfifo(p.c_str(), 0666), 0); }},
        {"a directory", [](const std::string& p) { EXPECT_EQ(mkdir(p.c_str(), 0777), 0); }},
        // Writable, but the settings text is not for mallory to read.
        {"a file anyone may write",
         [](const std::string& p) {
             write_file(p, "mallory's\n");
             chmod(p.c_str(), 0666);
         }},
    };
    std::string choice = "1";
    for (const planted_lock& c : plants) {
        c.plant(game.temp_path());
        EXPECT_EQ(lchown(game.temp_path().c_str(), u.mallory.uid, u.mallory.gid), 0);
        choice = choice == "1" ? "2" : "1";
        child_result r = game.set(u.alice, "G", "g" + choice);
        EXPECT_EQ(r.status, 0) << c.kind;
        EXPECT_EQ(r.err, "") << c.kind;
        EXPECT_EQ(read_file(game.settings_path()), text_for(choice + "1")) << c.kind;
        EXPECT_EQ(read_file(notes), "alice's notes\n");
        struct stat st {};
        EXPECT_EQ(lstat(game.temp_path().c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, u.mallory.uid) << c.kind;
        if (S_ISREG(st.st_mode)) {
            EXPECT_EQ(read_file(game.temp_path()), "mallory's\n");
        }
        fs::remove_all(game.temp_path());
    }
}

TEST(SwitchUsers, ATemporaryFileThatCannotBeWrittenGivesItsOwnReason)
{
    NEED_USERS(u);
    shared_game game(u, 0755, 0644);
    ASSERT_EQ(game.set(u.alice, "G", "g2").status, 0);
    const std::string before = read_file(game.settings_path());
    // A file size limit below the text's size, the signal as a shell leaves
    // it: the write fails with the temporary file's own reason, not with one
    // of the data directory's place, which alice may not write.
    run_options small;
    small.file_size_limit = 1024;
    small.file_size_signal = true;
    child_result r = game.set(u.alice, "G", "g1", small);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "configctl: cannot write settings.tmp: File too large\n");
    EXPECT_EQ(read_file(game.settings_path()), before);
    // A directory alice may no longer write.
    unlink(game.temp_path().c_str());
    chmod(game.user.c_str(), 0555);
    r = game.set(u.alice, "G", "g1");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "configctl: cannot write settings.tmp: Permission denied\n");
    EXPECT_EQ(read_file(game.settings_path()), before);
}

// The lines getfacl prints for the file's entries, without its comments.
std::string acl_of(const std::string& path)
{
    child_result r = run_program("/usr/bin/getfacl", {"getfacl", "--omit-header", "--numeric", path});
    return r.status == 0 ? r.out : "getfacl failed: " + r.err;
}

void set_acl(const std::string& path, const std::string& entry)
{
    child_result r = run_program("/usr/bin/setfacl", {"setfacl", "-m", entry, path});
    ASSERT_EQ(r.status, 0) << r.err;
}

TEST(SwitchUsers, WritersByAnAclEntryShareTheLock)
{
    NEED_USERS(u);
    struct {
        std::string entry;      // what lets carol write the settings file
        std::string lock_entry; // the lock's entry for her
    } cases[] = {
        {"user:" + std::to_string(u.carol.uid) + ":rw", "user:" + std::to_string(u.carol.uid) + ":r--"},
        {"group:" + std::to_string(u.carol.gid) + ":rw", "group:" + std::to_string(u.carol.gid) + ":r--"},
    };
    for (const auto& c : cases) {
        shared_game game(u, 0755, 0644);
        set_acl(game.settings_path(), c.entry);
        child_result r = game.set(u.alice, "G", "g2");
        EXPECT_EQ(r.status, 0) << r.err;
        r = game.set(u.carol, "H", "h2");
        EXPECT_EQ(r.status, 0) << c.entry;
        EXPECT_EQ(r.err, "") << c.entry;
        EXPECT_EQ(read_file(game.settings_path()), text_for("22")) << c.entry;
        const bool user_entry = c.entry.rfind("user:", 0) == 0;
        EXPECT_EQ(acl_of(game.lock_path()),
                  "user::r--\n" + std::string(user_entry ? c.lock_entry + "\n" : "") + "group::---\n"
                      + std::string(user_entry ? "" : c.lock_entry + "\n") + "mask::r--\nother::---\n\n")
            << c.entry;
        // Taken away from the settings file, the entry leaves the lock at the
        // owner's next switch, and carol may no longer lock.
        ASSERT_EQ(run_program("/usr/bin/setfacl", {"setfacl", "-b", game.settings_path()}).status, 0);
        EXPECT_EQ(game.set(u.alice, "G", "g1").status, 0);
        EXPECT_EQ(acl_of(game.lock_path()), "user::r--\ngroup::---\nother::---\n\n") << c.entry;
        r = game.set(u.carol, "H", "h1");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "configctl: cannot lock " + game.lock_path() + ": Permission denied\n");
    }
}

// A writer let write after the lock was made may not read the lock until its
// owner's next switch mends it: the refusal says so, and after that switch
// the new writer switches.
TEST(SwitchUsers, AWriterAddedAfterTheLockWasMadeIsToldWhenItMends)
{
    NEED_USERS(u);
    shared_game game(u, 0755, 0644);
    EXPECT_EQ(game.set(u.alice, "G", "g2").status, 0);
    set_acl(game.settings_path(), "user:" + std::to_string(u.carol.uid) + ":rw");
    child_result r = game.set(u.carol, "H", "h2");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "configctl: cannot lock " + game.lock_path()
                         + ": Permission denied (its rights follow the settings file at the next switch by "
                         + u.alice.name + ", who owns the lock)\n");
    EXPECT_EQ(game.set(u.alice, "G", "g1").status, 0);
    r = game.set(u.carol, "H", "h2");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(game.settings_path()), text_for("12"));
}

TEST(SwitchUsers, ALockMadeByAWriterWhoIsNotTheOwnerServesTheOwnerToo)
{
    NEED_USERS(u);
    // A directory everybody may write: carol, let write by an entry, is the
    // first to switch and so makes the lock; the file's owner and group
    // writers must still be able to take it.
    shared_game game(u, 01777, 0664);
    ASSERT_EQ(chown(game.user.c_str(), 0, 0), 0);
    set_acl(game.settings_path(), "user:" + std::to_string(u.carol.uid) + ":rw");
    child_result r = game.set(u.carol, "G", "g2");
    EXPECT_EQ(r.status, 0) << r.err;
    for (const test_user* who : {&u.alice, &u.bob, &u.carol}) {
        r = game.set(*who, "H", who == &u.bob ? "h2" : "h1");
        EXPECT_EQ(r.status, 0) << who->name;
        EXPECT_EQ(r.err, "") << who->name;
    }
    EXPECT_EQ(read_file(game.settings_path()), text_for("21"));
    // Carol is no member of lc-game, so the lock keeps her group and names
    // the settings file's owner and group in its list.
    EXPECT_EQ(mode_owner_group(game.lock_path()), expected_mode(0440, u.carol, u.carol.gid));
    EXPECT_EQ(acl_of(game.lock_path()), "user::r--\nuser:" + std::to_string(u.alice.uid)
                                            + ":r--\ngroup::---\ngroup:" + std::to_string(u.game_gid)
                                            + ":r--\nmask::r--\nother::---\n\n");
    // Mallory still may not.
    r = game.set(u.mallory, "H", "h2");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "configctl: cannot lock " + game.lock_path() + ": Permission denied\n");
}

TEST(SwitchUsers, ALockPlantedByAnotherIsRefusedAtOnce)
{
    NEED_USERS(u);
    const std::string mallory = "lc-mallory";
    const planted_lock cases[] = {
        {"a FIFO", [](const std::string& p) { EXPECT_EQ(mkfifo(p.c_str(), 0666), 0); }},
        {"a directory", [](const std::string& p) { EXPECT_EQ(mkdir(p.c_str(), 0777), 0); }},
        {"a device",
         [](const std::string& p) { EXPECT_EQ(mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0); }},
        {"a socket",
         [](const std::string& p) {
             const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             ASSERT_LT(p.size(), sizeof address.sun_path);
             std::strcpy(address.sun_path, p.c_str());
             EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             close(fd);
         }},
        {"a file",
         [](const std::string& p) {
             write_file(p, "");
             chmod(p.c_str(), 0444);
         }},
        // One that nobody else may even open.
        {"a file",
         [](const std::string& p) {
             write_file(p, "");
             chmod(p.c_str(), 0600);
         }},
    };
    for (const planted_lock& c : cases) {
        shared_game game(u, 01777, 0664);
        c.plant(game.lock_path());
        EXPECT_EQ(lchown(game.lock_path().c_str(), u.mallory.uid, u.mallory.gid), 0);
        // Mallory holds it for as long as she likes.
        const int held = open(game.lock_path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (held >= 0)
            flock(held, LOCK_EX | LOCK_NB);
        for (const test_user* who : {&u.alice, &u.bob}) {
            child_result r = game.set(*who, "G", "g2");
            EXPECT_EQ(r.status, 1) << c.kind;
            EXPECT_EQ(r.err, "configctl: " + game.lock_path() + " is not a lock of this file's writers ("
                                 + c.kind + " owned by " + mallory + "); nothing changed\n")
                << c.kind;
        }
        if (held >= 0)
            close(held);
        EXPECT_EQ(read_file(game.settings_path()), text_for("11")) << c.kind;
    }
}

TEST(SwitchUsers, ALockOfAWriterIsTakenAndOfNobodyNamedByNumber)
{
    NEED_USERS(u);
    shared_game game(u, 01777, 0664);
    // Bob may write the file through its group: his lock serves alice too,
    // and he mends it on his switch.
    write_file(game.lock_path(), "");
    EXPECT_EQ(chown(game.lock_path().c_str(), u.bob.uid, u.bob.gid), 0);
    chmod(game.lock_path().c_str(), 0444);
    EXPECT_EQ(game.set(u.bob, "G", "g2").status, 0);
    EXPECT_EQ(mode_owner_group(game.lock_path()), expected_mode(0440, u.bob, u.game_gid));
    child_result r = game.set(u.alice, "H", "h2");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(game.settings_path()), text_for("22"));
    // A user the system does not know is named by number.
    EXPECT_EQ(chown(game.lock_path().c_str(), 54321, 54321), 0);
    chmod(game.lock_path().c_str(), 0444);
    r = game.set(u.alice, "H", "h1");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "configctl: " + game.lock_path()
                  + " is not a lock of this file's writers (a file owned by 54321); nothing changed\n");
    // Nor is another name of a writer's file a lock: alice's switch would
    // mend her settings file into one.
    unlink(game.lock_path().c_str());
    ASSERT_EQ(link(game.settings_path().c_str(), game.lock_path().c_str()), 0);
    r = game.set(u.alice, "H", "h1");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "configctl: " + game.lock_path()
                  + " is not a lock of this file's writers (a file owned by lc-alice); nothing changed\n");
    EXPECT_EQ(mode_owner_group(game.settings_path()), expected_mode(0664, u.alice, u.game_gid));
    // A link stays refused, whoever made it.
    unlink(game.lock_path().c_str());
    ASSERT_EQ(symlink(game.settings_path().c_str(), game.lock_path().c_str()), 0);
    r = game.set(u.alice, "H", "h1");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(
        r.err,
        "configctl: " + game.lock_path()
            + " is not a lock of this file's writers (a symbolic link owned by root); nothing changed\n");
    EXPECT_EQ(read_file(game.settings_path()), text_for("22"));
}

// One user's loop of switches, run as a shell script so that the test
// program is never forked: after each set that says it switched, the file,
// read under the lock as the next writer would, holds that choice unless
// other loops switch the same group. Prints "failed N lost N".
const char* const SWITCH_LOOP = R"(group=$1 even=$2 odd=$3 sets=$4 mine=$5 lock=$6 settings=$7
shift 7
failed=0 lost=0 i=0
while [ "$i" -lt "$sets" ]; do
  if [ $((i % 2)) -eq 0 ]; then choice=$even; else choice=$odd; fi
  i=$((i + 1))
  if ! "$@" "$group" "$choice" >/dev/null 2>&1; then
    failed=$((failed + 1))
    continue
  fi
  if [ "$mine" = 1 ] && ! flock "$lock" grep -qxF "#set $group $choice" "$settings"; then
    lost=$((lost + 1))
  fi
done
echo "failed $failed lost $lost")";

void start_switch_loop(child_process& loop, const shared_game& game, const test_user& who,
                       const std::string& group, int sets, bool group_is_mine)
{
    const std::string even = group == "G" ? "g2" : "h2", odd = group == "G" ? "g1" : "h1";
    std::vector<std::string> argv = {"/bin/sh",
                                     "-c",
                                     SWITCH_LOOP,
                                     "sh",
                                     group,
                                     even,
                                     odd,
                                     std::to_string(sets),
                                     group_is_mine ? "1" : "0",
                                     game.lock_path(),
                                     game.settings_path()};
    for (const std::string& arg : as_user(who, {CONFIGCTL, "--data", game.data, "set"}))
        argv.push_back(arg);
    start_program(loop, "/bin/sh", argv, in_dir(game.root));
}

TEST(SwitchUsers, TwoUsersSwitchingAtOnceLoseNothing)
{
    NEED_USERS(u);
    shared_game game(u, 02775, 0664);
    std::map<std::string, int> valid;
    for (const char* s : {"11", "12", "21", "22"})
        valid[text_for(s)] = 0;
    // Bob's switch replaces alice's file rather than writing it in place:
    // the new file is his (inode numbers may be reused, owners are not).
    ASSERT_EQ(game.set(u.bob, "H", "h2").status, 0);
    ASSERT_EQ(game.set(u.bob, "H", "h1").status, 0);
    struct stat after {};
    stat(game.settings_path().c_str(), &after);
    const bool written_in_place = after.st_uid != u.bob.uid;
    const int sets = loop_rounds(150);
    // Bob alone on H, where a lost switch shows; alice and bob both on G.
    child_process loops[4];
    start_switch_loop(loops[0], game, u.alice, "G", sets, false);
    start_switch_loop(loops[1], game, u.bob, "H", sets, true);
    start_switch_loop(loops[2], game, u.bob, "G", sets, false);
    start_switch_loop(loops[3], game, u.alice, "G", sets / 2, false);
    int samples = 0, invalid = 0, empty = 0;
    for (bool running = true; running;) {
        running = false;
        for (const child_process& c : loops)
            running = running || !has_ended(c);
        const std::string now = read_file(game.settings_path());
        ++samples;
        invalid += valid.count(now) == 0 ? 1 : 0;
        empty += now.empty() ? 1 : 0;
    }
    std::string results;
    for (child_process& c : loops) {
        child_result r = finish_child(c);
        EXPECT_EQ(r.status, 0);
        results += r.out;
    }
    std::printf("two users, %d + %d + %d + %d switches: %s%d samples, %d no valid state, %d empty\n", sets,
                sets, sets, sets / 2, results.c_str(), samples, invalid, empty);
    EXPECT_EQ(results, "failed 0 lost 0\nfailed 0 lost 0\nfailed 0 lost 0\nfailed 0 lost 0\n");
    // In a directory both may write, bob's switch replaces alice's file by a
    // new one of the same group and mode, so a reader without the lock only
    // ever meets a whole file.
    EXPECT_FALSE(written_in_place);
    EXPECT_EQ(invalid, 0);
    EXPECT_EQ(empty, 0);
    EXPECT_EQ(valid.count(read_file(game.settings_path())), 1u);
}

} // namespace
