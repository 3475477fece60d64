// The expected contents of an installation and the listing of a real one.
#include "package_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "testing/testsupport.h"

std::vector<std::string> expected_files()
{
    std::istringstream list(read_file(INSTALLED_FILES));
    std::vector<std::string> entries;
    for (std::string line; std::getline(list, line);)
        entries.push_back(line);
    // Sorted as files_under sorts, so the two vectors compare equal whatever the order of lines in
    // the list.
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::vector<std::string> files_under(const std::string& root)
{
    namespace fs = std::filesystem;
    std::vector<std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        struct stat st;
        // lstat does not follow a link, so a link to a directory is listed as a link instead of
        // being skipped as a directory.
        if (lstat(entry.path().c_str(), &st) != 0 || S_ISDIR(st.st_mode))
            continue;
        entries.push_back(mode_text(st.st_mode) + " " + fs::relative(entry.path(), root).string());
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::string mode_text(unsigned mode)
{
    std::string text = S_ISDIR(mode) ? "d" : S_ISLNK(mode) ? "l" : S_ISREG(mode) ? "-" : "?";
    const char letters[] = "rwxrwxrwx";
    // The mask walks from the owner's read bit, 0400, down to the others' execute bit, 01: 0644
    // gives rw-r--r--.
    for (int bit = 0; bit < 9; bit++)
        text += (mode & (0400u >> bit)) ? letters[bit] : '-';
    return text;
}
