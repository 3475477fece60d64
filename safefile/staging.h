// The staging file of a replacement: a file with no name where the file
// system allows one, else one with a short random name that is removed on
// every failure and when SIGINT, SIGTERM or SIGHUP ends the process. A
// writer killed outright (SIGKILL, a crash) between naming its file and
// renaming it leaves the name behind; the next replacement in that directory
// removes it.
#pragma once

#include <string>

// A writable file in the directory dir_fd with no name. -1 with errno set;
// EOPNOTSUPP when the file system cannot make one.
int open_nameless(int dir_fd);

// A new, empty file with a fresh short name in dir_fd, registered for removal
// on a signal; its name in name. -1 with errno set.
int open_named(int dir_fd, std::string& name);

// Gives the nameless file fd a fresh short name in dir_fd, registered for
// removal on a signal. False with errno set.
bool name_nameless(int fd, int dir_fd, std::string& name);

// A staging file in dir_fd: one with no name where the file system allows
// it and the process can give it a name later (through /proc, or with the
// privilege to link a descriptor), else a new one named in name. -1 with
// errno set.
int open_staging_in(int dir_fd, std::string& name);

// Removes the staging files of this user's writers that died in dir_fd: the
// regular files of this user whose names have exactly the generated form.
// Each writer holds a lock on its staging file until it is done, so a file
// that can be locked is nobody's any more. A directory that cannot be read
// keeps them.
void sweep_abandoned(int dir_fd);

// Removes a named staging file and its registration; errno is kept.
void remove_staging(int dir_fd, const std::string& name);

// Drops the registration of a staging file that now bears the target's name.
void forget_staging(const std::string& name);
