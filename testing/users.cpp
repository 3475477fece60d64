// The test users (two of a shared group, an outsider, an ACL user): made
// with groupadd and useradd on first use, looked up with getpwnam, run
// through setpriv.
#include "testing/users.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "testing/process.h"

namespace {

const char* const GROUP_NAME = "lc-game";

bool group_exists()
{
    return getgrnam(GROUP_NAME) != nullptr;
}
bool user_exists(const char* name)
{
    return getpwnam(name) != nullptr;
}

// Runs a command; several test programs may make the same user at once, so
// the caller looks again afterwards instead of trusting the status.
void run_quietly(const std::vector<std::string>& argv)
{
    child_result r = run_program(argv[0], argv);
    (void)r;
}

// Makes what is missing, trying a few times: useradd fails while another
// process holds the password file's lock.
bool all_exist()
{
    return group_exists() && user_exists("lc-alice") && user_exists("lc-bob") && user_exists("lc-mallory")
           && user_exists("lc-carol");
}

std::string make_missing()
{
    const char* const members[] = {"lc-alice", "lc-bob"};
    const char* const loners[] = {"lc-mallory", "lc-carol"};
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (!group_exists())
            run_quietly({"/usr/sbin/groupadd", "--system", GROUP_NAME});
        for (const char* name : members)
            if (!user_exists(name) && group_exists())
                run_quietly({"/usr/sbin/useradd", "--system", "--gid", GROUP_NAME, "--no-create-home",
                             "--home-dir", "/nonexistent", "--shell", "/usr/sbin/nologin", name});
        // --user-group gives each a group of its own name, outside lc-game.
        for (const char* name : loners)
            if (!user_exists(name))
                run_quietly({"/usr/sbin/useradd", "--system", "--user-group", "--no-create-home",
                             "--home-dir", "/nonexistent", "--shell", "/usr/sbin/nologin", name});
        if (all_exist())
            return "";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "could not make the users lc-alice, lc-bob, lc-mallory and lc-carol with useradd";
}

test_user look_up(const char* name)
{
    test_user user;
    const passwd* pw = getpwnam(name);
    user.name = name;
    user.uid = pw->pw_uid;
    user.gid = pw->pw_gid;
    user.home = pw->pw_dir;
    return user;
}

} // namespace

shared_group_users get_shared_group_users()
{
    shared_group_users users;
    users.why_not = why_no_other_user();
    if (users.why_not.empty() && access("/usr/sbin/useradd", X_OK) != 0)
        users.why_not = "/usr/sbin/useradd is not installed";
    if (users.why_not.empty())
        users.why_not = make_missing();
    if (!users.why_not.empty())
        return users;
    users.alice = look_up("lc-alice");
    users.bob = look_up("lc-bob");
    users.mallory = look_up("lc-mallory");
    users.carol = look_up("lc-carol");
    users.game_gid = getgrnam(GROUP_NAME)->gr_gid;
    return users;
}

std::vector<std::string> as_user(const test_user& user, const std::vector<std::string>& argv)
{
    std::vector<std::string> out = {SETPRIV,
                                    "--reuid=" + std::to_string(user.uid),
                                    "--regid=" + std::to_string(user.gid),
                                    "--init-groups",
                                    "--inh-caps=-all",
                                    "--"};
    out.insert(out.end(), argv.begin(), argv.end());
    return out;
}
