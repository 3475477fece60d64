// A game installation in a scratch directory for tests of the real configctl.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/process.h"
#include "testing/testsupport.h"
#include "testing/worked_click.h"

// A data directory and the player's own directory (named absolutely in
// Version.txt, so the real home is never used); the settings file is the
// player's copy unless a test moves it.
struct install_tree {
    explicit install_tree(const std::string& settings = DETAIL_HIGH)
    {
        make_dirs(data);
        make_dirs(user);
        write_file(data + "/setup.config",
                   "program_name Demo\nconfig_file settings.xml\ntemp_file settings.tmp\ncolumns 2\n");
        write_file(data + "/Version.txt", user + " 1.0\n");
        write_file(user + "/settings.xml", settings);
    }
    // configctl --data DATA with the given arguments.
    child_result run(std::vector<std::string> args) const
    {
        args.insert(args.begin(), {"configctl", "--data", data});
        return run_program(CONFIGCTL, args, in_dir(root));
    }
    std::string settings() const { return read_file(user + "/settings.xml"); }
    temp_dir t;
    const std::string root = std::filesystem::canonical(t.path).string();
    const std::string data = root + "/data";
    const std::string user = root + "/user";
};

// The example data as the game ships it, copied so nothing touches the repository.
struct example_install : install_tree {
    example_install() : install_tree(read_file(std::string(EXAMPLE_DATA) + "/settings.xml"))
    {
        std::filesystem::copy_file(std::string(EXAMPLE_DATA) + "/setup.config", data + "/setup.config",
                                   std::filesystem::copy_options::overwrite_existing);
    }
};

inline timespec modified(const std::string& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mtim;
}

// The file's inode and modification time: equal before and after a command
// exactly when it wrote nothing there.
inline std::string stamp(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return "missing";
    return std::to_string(st.st_ino) + " " + std::to_string(st.st_mtim.tv_sec) + "."
           + std::to_string(st.st_mtim.tv_nsec);
}
