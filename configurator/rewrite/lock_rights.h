// Who may write the settings file, and the rights its writers' lock carries
// from it (the lock reads and writes the lists, in writers_lock.cpp).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// One entry of an access control list, as the attribute holds it.
struct acl_entry {
    std::uint16_t tag =
        0; // ACL_USER_OBJ 1, ACL_USER 2, ACL_GROUP_OBJ 4, ACL_GROUP 8, ACL_MASK 16, ACL_OTHER 32
    std::uint16_t perm = 0; // read 4, write 2, execute 1
    std::uint32_t id = 0;   // the user or group of ACL_USER and ACL_GROUP entries
};

// A file's rights: its stat and, where it has one, its extended list.
struct file_rights {
    struct stat st {};
    std::vector<acl_entry> acl; // empty when the file has only its mode bits
};

// Whether the user may write the file: root, its owner, a user or group its
// list lets write (through the mask), its group where the group may write,
// and anyone where others may.
bool may_write(uid_t user, const file_rights& settings);

// The rights of a lock file of the owner and group given: read rights for
// exactly those whom the settings file lets write. Its mode, and where the
// mode cannot say it (named users or groups, or the lock's owner or group
// differing from the settings file's), its access control list.
struct lock_access {
    mode_t mode = 0;
    std::vector<acl_entry> acl; // empty: the mode alone
};
lock_access lock_access_for(const file_rights& settings, uid_t lock_owner, gid_t lock_group);

// Read bits for exactly those whom the settings file's write bits let write
// it: the mode a lock file is made with, before it is mended.
mode_t lock_mode(const struct stat& settings);

// "a FIFO", "a directory", "a device", "a socket", "a file" (anything else).
std::string kind_of(mode_t mode);

// The user's name, or its number where the system knows no name for it.
std::string user_name(uid_t user);
