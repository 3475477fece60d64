// Giving a staging file everything of the target that a reader or a later
// writer relies on: group, permission bits, access control list and, where
// the process may give it, the owner.
#pragma once

#include <sys/stat.h>

#include <string>

enum class status_kept {
    all,       // the staging file may stand for the target
    not_group, // the group or access control list cannot be given: write in place
    failed,    // errno tells why
};

// Gives the staging file fd the status of target (a name that reaches it,
// followed where it is a link, and its stat), or
// the usual permission bits of a new file when target is null. The owner
// becomes the process's where the old owner cannot be given; a set-user-ID bit
// goes with the old owner.
status_kept take_target_status(int fd, const std::string& path, const struct stat* target);
