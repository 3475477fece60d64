// Launch: finds the data directory and enters the player's own directory.
#pragma once

// Runs the launch steps on the program path, which is cut in place after its
// last separator. Leaves origpath at the data directory (or the base
// directory) and the current directory at the per-user directory.
void Launch(char* program_path);
