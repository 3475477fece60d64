// Launch: finds the data directory and enters the player's own directory.
#pragma once

// Searches the fixed candidate list from the program path, which is cut in
// place after its last separator. Leaves origpath at the data directory, or
// at the base directory when no candidate holds both marker files; tells
// whether one did. Prints nothing.
bool FindDataDir(char* program_path);

// Enters the per-user directory named by the first word of Version.txt (in the
// current directory or one level up), below the home directory.
void EnterUserDir();

// The configurator's launch: FindDataDir, "Found data in ..." on standard
// output when it succeeded, then EnterUserDir.
void Launch(char* program_path);
