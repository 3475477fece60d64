// A scratch tree for running the writing programs as the test users: copies
// of heightmap, swizzle and configctl that every user may run, an input image
// every user may read, directories of a given owner and mode in the shared
// group, and files given to a user with a text and a mode.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/process.h"
#include "testing/testsupport.h"
#include "testing/users.h"
#include "testing/worked_click.h"

// One program's write of target: the command and the text before and after.
struct program_case {
    std::string name;
    std::vector<std::string> argv; // argv[0] is the program's path
    std::string target, old_text, new_text;
};

struct shared_tree {
    shared_group_users users = get_shared_group_users();
    std::string why_not = users.why_not;
    temp_dir root;
    std::string input = root / "in.png";

    shared_tree()
    {
        chmod(root.path.c_str(), 0755);
        make_dirs(root / "bin");
        for (const char* program : {HEIGHTMAP_PROGRAM, SWIZZLE_PROGRAM, CONFIGCTL_PROGRAM}) {
            std::string copy = root / ("bin/" + std::filesystem::path(program).filename().string());
            std::filesystem::copy_file(program, copy);
            chmod(copy.c_str(), 0755);
        }
        std::filesystem::copy_file(EXAMPLE_PNG, input);
        chmod(input.c_str(), 0644);
    }

    std::string bin(const std::string& name) const { return root / ("bin/" + name); }

    // The tool's output for the input, made once by the test itself.
    std::string tool_output(const std::string& name) const
    {
        std::string out = root / ("reference-" + name + ".png");
        if (!file_exists(out)) {
            std::vector<std::string> argv = {name, input, out};
            if (name == "swizzle")
                argv.push_back("bgrA");
            if (run_program(bin(name), argv).status != 0)
                throw std::runtime_error("cannot run " + name);
        }
        return read_file(out);
    }

    // A directory of owner (root when null) in the shared group.
    std::string shared_dir(const std::string& name, const test_user* owner, mode_t mode) const
    {
        std::string dir = root / name;
        make_dirs(dir);
        if (chown(dir.c_str(), owner ? owner->uid : 0, users.game_gid) != 0 || chmod(dir.c_str(), mode) != 0)
            throw std::runtime_error("cannot prepare " + dir);
        return dir;
    }

    // Both image tools writing dir/out.png and, when settings is set, a
    // switch of alice's settings file dir/settings.xml from high to low.
    std::vector<program_case> programs(const std::string& dir, bool settings) const
    {
        std::vector<program_case> cases = {
            {"heightmap",
             {bin("heightmap"), input, dir + "/out.png"},
             dir + "/out.png",
             "old\n",
             tool_output("heightmap")},
            {"swizzle",
             {bin("swizzle"), input, dir + "/out.png", "bgrA"},
             dir + "/out.png",
             "old\n",
             tool_output("swizzle")},
        };
        if (settings) {
            std::string data = root / ("data-" + std::filesystem::path(dir).filename().string());
            make_dirs(data);
            write_file(data + "/setup.config",
                       "program_name Demo\nconfig_file settings.xml\ntemp_file settings.tmp\ncolumns 2\n");
            write_file(data + "/Version.txt", dir + " 1.0\n");
            chmod(data.c_str(), 0755);
            cases.push_back({"configctl",
                             {bin("configctl"), "--data", data, "set", "Detail", "low"},
                             dir + "/settings.xml",
                             DETAIL_HIGH,
                             DETAIL_LOW});
        }
        return cases;
    }

    // Writes text to path (in place, keeping an existing file's owner and
    // mode when owner is null) and gives it to owner in the shared group.
    void give(const std::string& path, const std::string& text, const test_user* owner, mode_t mode) const
    {
        write_file(path, text);
        if (owner != nullptr
            && (chown(path.c_str(), owner->uid, users.game_gid) != 0 || chmod(path.c_str(), mode) != 0))
            throw std::runtime_error("cannot give " + path);
    }

    ino_t inode(const std::string& path) const
    {
        struct stat st {};
        stat(path.c_str(), &st);
        return st.st_ino;
    }

    child_result run_as(const test_user& user, const std::vector<std::string>& argv) const
    {
        std::vector<std::string> full = as_user(user, argv);
        return run_program(full[0], full, in_dir(root.path));
    }

    // Names in dir that a writer made and left: the .lcnew- ones.
    std::string staging_left(const std::string& dir) const
    {
        std::string left;
        for (const std::string& name : dir_entries(dir))
            if (name.rfind(".lcnew-", 0) == 0)
                left += name + " ";
        return left;
    }
};
