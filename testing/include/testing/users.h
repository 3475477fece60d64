// Ordinary users for the tests that try what one user's write does to
// another's file: two who share a group, an outsider, and one who is let
// write only through an ACL entry. Made once on the machine (as root) and
// kept; programs run as any of them through setpriv.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// One of the test users.
struct test_user {
    std::string name;
    uid_t uid = 0;
    gid_t gid = 0; // the primary group: the shared one
    std::string home;
};

// The users lc-alice and lc-bob, both with the primary group lc-game;
// lc-mallory and lc-carol, each alone in a group of the same name (carol is
// the one a test names in an ACL entry); and why they cannot be had (empty
// when they can): only root can make them and run programs as them.
struct shared_group_users {
    test_user alice, bob;
    test_user mallory, carol;
    gid_t game_gid = 0;
    std::string why_not;
};

// Makes the users and their group where missing (useradd, groupadd; several
// test programs may call this at once) and reports them.
shared_group_users get_shared_group_users();

// The argument vector that runs argv as user: setpriv with the user's ids,
// its groups and an empty set of capabilities; argv[0] is the program's path.
std::vector<std::string> as_user(const test_user& user, const std::vector<std::string>& argv);
