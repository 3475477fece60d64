// Child processes under a file size limit, in a small file system, or killed
// at a random moment.
#include "fault_tools.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace {

pid_t start_child(const std::vector<std::string>& argv, long file_size_limit, bool leak_check)
{
    std::vector<char*> args = c_strings(argv);
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        if (file_size_limit >= 0) {
            // The hard limit equals the soft one, so an unprivileged program cannot raise it
            // again. 0 is a limit too; only a negative value means none.
            struct rlimit limit = {rlim_t(file_size_limit), rlim_t(file_size_limit)};
            signal(SIGXFSZ, SIG_IGN); // stays ignored across exec
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        const char* options = std::getenv("ASAN_OPTIONS");
        // Added at the end so that the settings already there stay: a=1 becomes
        // a=1:detect_leaks=0. Without ASAN_OPTIONS nothing is set.
        if (!leak_check && options != nullptr)
            setenv("ASAN_OPTIONS", (std::string(options) + ":detect_leaks=0").c_str(), 1);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

} // namespace

pid_t start_program(const std::vector<std::string>& argv, long file_size_limit)
{
    return start_child(argv, file_size_limit, true);
}

// A sanitizer build checks for leaks as the program exits, from a helper
// that stops every thread; a kill in that moment makes the helper report the
// vanished thread, which says nothing about the program.
pid_t start_program_to_kill(const std::vector<std::string>& argv)
{
    return start_child(argv, -1, false);
}

int wait_status(pid_t pid)
{
    int raw = 0;
    waitpid(pid, &raw, 0);
    // Without WUNTRACED, waitpid reports only a child that has ended, so one that did not exit was
    // killed: SIGKILL (9) gives 137.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

int run_to_end(const std::vector<std::string>& argv, long file_size_limit)
{
    return wait_status(start_program(argv, file_size_limit));
}

void kill_after_random_delay(pid_t pid, long max_us, std::mt19937& random, int signo)
{
    long delay = std::uniform_int_distribution<long>(0, max_us)(random);
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    // A child that has already ended stays a zombie until the waitpid below, so its pid cannot
    // have passed to another process.
    kill(pid, signo);
    waitpid(pid, nullptr, 0);
}

int kill_signal(int i)
{
    const int signals[] = {SIGKILL, SIGTERM, SIGINT, SIGHUP};
    // i must not be negative: 5 gives signals[1], SIGTERM.
    return signals[i % 4];
}

long timed_in_child(const std::function<void()>& body)
{
    // body may flush stdio in the child, which would print text still buffered from the parent a
    // second time.
    std::fflush(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    waitpid(pid, nullptr, 0);
    auto elapsed = std::chrono::steady_clock::now() - start;
    return long(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

ChildResult in_small_filesystem(const std::string& dir, long size_bytes, const std::function<void()>& body)
{
    return run_in_child(dir, [&] {
        std::string options = "size=" + std::to_string(size_bytes);
        // The order matters: first a separate namespace, then private mounts, or the tmpfs could
        // spread back to the parent's namespace. After a failure body does not run.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || mount("lc-faults", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            std::printf("no mount\n");
            return;
        }
        body();
    });
}

void fill_until_free(const std::string& dir, uint64_t free_bytes)
{
    struct statvfs fs;
    if (statvfs(dir.c_str(), &fs) != 0)
        throw std::runtime_error("statvfs " + dir);
    uint64_t available = uint64_t(fs.f_bavail) * fs.f_frsize;
    // Whole blocks only: with 40960 bytes available, 10000 to leave and blocks of 4096, fill is
    // 28672 and 12288 stay free. A filler from an earlier call counts as used space, so remove it
    // first.
    uint64_t fill = available > free_bytes ? (available - free_bytes) / fs.f_frsize * fs.f_frsize : 0;
    write_file(dir + "/filler", std::string(fill, 'f'));
}

std::string entries_of(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so sorting makes the text comparable; an empty
    // directory gives an empty string.
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : " ") + name;
    return joined;
}
