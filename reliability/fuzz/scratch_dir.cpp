// The fuzz targets' scratch directory and whole-file reads and writes in it.
#include "scratch_dir.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

std::string scratch_path;
int outside = -1; // the directory that was current before enter_scratch_dir

void remove_scratch_dir()
{
    std::error_code ignored;
    std::filesystem::remove_all(scratch_path, ignored);
}

[[noreturn]] void fail(const char* what)
{
    std::perror(what);
    std::abort();
}

} // namespace

const std::string& scratch_dir()
{
    if (scratch_path.empty()) {
        // mkdtemp writes the final name over the X's, so the pattern must be a modifiable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "lc-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            fail("scratch directory");
        // Set only once the directory exists, so the removal handler is registered a single time
        // and has a real path to remove.
        scratch_path = pattern;
        std::atexit(remove_scratch_dir);
    }
    return scratch_path;
}

void enter_scratch_dir()
{
    // Opened once and kept, so leaving goes back to the directory of the first call, even after
    // entering twice.
    if (outside < 0)
        outside = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (outside < 0 || chdir(scratch_dir().c_str()) != 0)
        fail("entering the scratch directory");
}

void leave_scratch_dir()
{
    // Needs an earlier enter_scratch_dir; without one outside is still -1 and the process aborts.
    if (fchdir(outside) != 0)
        fail("leaving the scratch directory");
}

void write_scratch_file(const char* name, const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(name, "wb");
    // fclose is checked as well because buffered bytes may fail to be written only then.
    if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
        fail(name);
}

std::string read_scratch_file(const char* name)
{
    std::string content;
    std::FILE* f = std::fopen(name, "rb");
    if (f == nullptr)
        return content;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        content.append(buffer, n);
    std::fclose(f);
    return content;
}
