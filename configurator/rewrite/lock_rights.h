// Who may write the settings file, and the rights its writers' lock carries
// from it: the file's access control list read and written as the kernel
// keeps it, in the system.posix_acl_access attribute.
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

// The rights of the file at path (links followed); false with errno set
// when it cannot be looked at.
bool read_rights(const std::string& path, file_rights* rights);

// Whether the user may write the file: root, its owner, a user or group its
// list lets write (through the mask), its group where the group may write,
// and anyone where others may.
bool may_write(uid_t user, const file_rights& settings);

// The lock's list for a settings file's list: every right to write becomes
// a right to read, and nothing else is given. Empty when the settings file
// has no extended list.
std::vector<acl_entry> lock_acl(const file_rights& settings);

// Read bits for exactly those whom the settings file's write bits let write it.
mode_t lock_mode(const struct stat& settings);

// The list of the open file; empty when it has none.
std::vector<acl_entry> acl_of(int fd);

// Gives the open file the list, or takes its extended list away when acl is
// empty; false with errno set when that fails.
bool set_acl(int fd, const std::vector<acl_entry>& acl);

// "a FIFO", "a directory", "a device", "a socket", "a file" (anything else).
std::string kind_of(mode_t mode);

// The user's name, or its number where the system knows no name for it.
std::string user_name(uid_t user);
