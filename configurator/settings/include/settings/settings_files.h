// The files that one run works on, worked out once where the program starts
// and then handed, as a value, to everything that reads or writes them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "safefile/safefile.h"

struct settings_files {
    std::string data_dir;                // the game's data directory
    std::string settings_path;           // the settings file that is read and replaced
    std::string settings_name;           // its name in messages: config_file as setup.config gives it
    std::string lock_path;               // the writers' lock file beside it, symbolic links followed;
                                         // empty when it could not be worked out
    int lock_error = 0;                  // then: why not (an errno value)
    std::vector<std::string> temp_paths; // where the temporary file may go, in order
    std::string temp_name;               // its name in messages: temp_file
};

// The lock file of the settings file at settings_path: SETTINGS.lock beside
// the file that its symbolic links end at, in *lock_path. The one place the
// lock's name is worked out; every writer of the file, and every check and
// message about the lock, uses what files_at keeps of it. 0, or the errno
// value that says why no name could be worked out (the file's name kept
// changing, or its directory cannot be reached); *lock_path is then empty.
// seam is called once the name is opened.
int lock_path_of(const std::string& settings_path, std::string* lock_path,
                 const std::function<void(safe_step)>& seam = {});

// The files of a game whose settings file is at settings_path: the temporary
// file under its plain name, else in the data directory.
settings_files files_at(const std::string& settings_path, const std::string& data_dir,
                        const std::string& config_file, const std::string& temp_file);

// The same, for a settings file found under its plain name, or in the data
// directory when in_data_dir is set.
settings_files make_settings_files(const std::string& data_dir, const std::string& config_file,
                                   const std::string& temp_file, bool in_data_dir);
