// The two test users of a shared group: made with groupadd and useradd on
// first use, looked up with getpwnam, run through setpriv.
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
std::string make_missing()
{
    const char* const names[] = {"lc-alice", "lc-bob"};
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (!group_exists())
            run_quietly({"/usr/sbin/groupadd", "--system", GROUP_NAME});
        for (const char* name : names)
            if (!user_exists(name) && group_exists())
                run_quietly({"/usr/sbin/useradd", "--system", "--gid", GROUP_NAME, "--no-create-home",
                             "--home-dir", "/nonexistent", "--shell", "/usr/sbin/nologin", name});
        if (group_exists() && user_exists(names[0]) && user_exists(names[1]))
            return "";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "could not make the users lc-alice and lc-bob with useradd";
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
