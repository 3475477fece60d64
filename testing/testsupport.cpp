// Scratch directories, files and directory listings for the tests.
#include "testing/testsupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

temp_dir::temp_dir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "lc-test-XXXXXX").string();
    // mkdtemp fills in the six X's inside pattern's own buffer, so path is taken from it only
    // after success.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

temp_dir::~temp_dir()
{
    // With an error code remove_all reports failure without throwing; an exception leaving a
    // destructor would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

void write_file(const std::string& path, const std::string& content)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << content;
    if (!f)
        throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    // An empty file sets only s's fail bit here, and the result is still "".
    s << f.rdbuf();
    return s.str();
}

// Pads the new text with newlines up to the old length: 3 bytes over 8 gain 5. Sizes are compared
// first because the unsigned subtraction would wrap.
std::string written_in_place(const std::string& new_text, const std::string& old_text)
{
    return new_text
           + std::string(old_text.size() > new_text.size() ? old_text.size() - new_text.size() : 0, '\n');
}

bool file_exists(const std::string& path)
{
    // lstat does not follow links, so a dangling symlink counts as existing.
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

long count_lines(const std::string& path, const std::string& line)
{
    if (!file_exists(path))
        return 0;
    std::istringstream lines(read_file(path));
    long n = 0;
    // getline drops the newline, so line must come without one and match whole.
    for (std::string each; std::getline(lines, each);)
        n += each == line ? 1 : 0;
    return n;
}

void make_dirs(const std::string& path)
{
    std::filesystem::create_directories(path);
}

std::vector<std::string> dir_entries(const std::string& path)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no set order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}
