// Removal of staging files when a signal ends the process: a kill with
// SIGINT, SIGTERM or SIGHUP leaves no staging file behind.
#pragma once

// Registers the entry name of directory dir_fd for removal should one of
// those signals end the process. False (errno ENOSPC) when every slot is taken
// or the name is too long for one.
bool register_for_removal(int dir_fd, const char* name);

// Drops the registration of name, if any.
void unregister_removal(const char* name);
