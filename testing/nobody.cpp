// Running a copy of a program as nobody, through setpriv.
#include "testing/nobody.h"

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

// Puts a setpriv prefix before a command, and keeps a copy of a program where the user it switches
// to can reach it.
std::vector<std::string> as_nobody(const std::vector<std::string>& argv)
{
    std::vector<std::string> out = {SETPRIV, "--reuid=65534", "--regid=65534", "--clear-groups"};
    out.insert(out.end(), argv.begin(), argv.end());
    return out;
}

nobody_tree::nobody_tree(const std::string& original)
{
    program = root / std::filesystem::path(original).filename().string();
    std::filesystem::copy_file(original, program);
    // That user needs search permission on the directory as well as execute permission on the
    // copy.
    if (chmod(root.path.c_str(), 0755) != 0 || chmod(program.c_str(), 0755) != 0)
        throw std::runtime_error("cannot open " + root.path + " to nobody");
}

child_result nobody_tree::run(const std::vector<std::string>& args, const std::string& cwd) const
{
    // The copy's path comes first, as setpriv runs the first word after its options.
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(SETPRIV, as_nobody(argv), in_dir(cwd));
}
