// Scratch directories and child processes for the tests.
#include "testing/testsupport.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "lc-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

TempDir::~TempDir()
{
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
    s << f.rdbuf();
    return s.str();
}

bool file_exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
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
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

ChildResult wait_child(pid_t pid, const TempDir& capture)
{
    int raw = 0;
    waitpid(pid, &raw, 0);
    ChildResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    r.out = read_file(capture / "out");
    r.err = read_file(capture / "err");
    return r;
}

// In the child: standard output and error go to the capture files.
void redirect_output(const TempDir& capture, const std::string& cwd)
{
    if (!freopen((capture / "out").c_str(), "w", stdout) || !freopen((capture / "err").c_str(), "w", stderr)
        || chdir(cwd.c_str()) != 0)
        _exit(99);
}

} // namespace

ChildResult run_in_child(const std::string& cwd, const std::function<void()>& body)
{
    TempDir capture;
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        redirect_output(capture, cwd);
        body();
        std::exit(0);
    }
    return wait_child(pid, capture);
}

std::vector<char*> c_strings(const std::vector<std::string>& v)
{
    std::vector<char*> out;
    for (const std::string& s : v)
        out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

ChildResult run_program(const std::string& cwd, const std::string& program,
                        const std::vector<std::string>& argv)
{
    TempDir capture;
    std::vector<char*> args = c_strings(argv);
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        redirect_output(capture, cwd);
        execv(program.c_str(), args.data());
        _exit(98);
    }
    return wait_child(pid, capture);
}
