// child_process processes in a small file system or killed at a random moment.
#include "testing/faults.h"

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

// Each fault here falls on a child process, so the calling test goes on and can look at what is
// left on disk. A signal comes after a random sleep, and a full disk comes from a small tmpfs
// mounted in the child's own mount namespace. timed_in_child reports microseconds, the unit that
// kill_after_random_delay takes for its longest delay.
void kill_after_random_delay(child_process& child, long max_us, std::mt19937& random, int signo)
{
    const long delay = std::uniform_int_distribution<long>(0, max_us)(random);
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    kill_child(child, signo);
}

int kill_signal(int i)
{
    // i must not be negative, since it indexes the table through i % 4: 5 gives SIGTERM.
    const int signals[] = {SIGKILL, SIGTERM, SIGINT, SIGHUP};
    return signals[i % 4];
}

long timed_in_child(const std::function<void()>& body, int* status)
{
    const auto start = std::chrono::steady_clock::now();
    // The time covers starting and collecting the child as well as body itself.
    const child_result r = run_in_child("", body);
    if (status != nullptr)
        *status = r.status;
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return long(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

child_result in_small_filesystem(const std::string& dir, long size_bytes, const std::function<void()>& body)
{
    return run_in_child(dir, [&] {
        const std::string options = "size=" + std::to_string(size_bytes);
        // The mounts are made private first; under a shared root the tmpfs would otherwise spread
        // to the parent's namespace.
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
    const uint64_t available = uint64_t(fs.f_bavail) * fs.f_frsize;
    // Only whole blocks are filled: with 40960 bytes available, 10000 to keep and blocks of 4096,
    // 30960 becomes 28672. With too little available already, the filler is empty.
    const uint64_t fill = available > free_bytes ? (available - free_bytes) / fs.f_frsize * fs.f_frsize : 0;
    write_file(dir + "/filler", std::string(fill, 'f'));
}

std::string entries_of(const std::string& dir)
{
    std::string joined;
    for (const std::string& name : dir_entries(dir))
        joined += (joined.empty() ? "" : " ") + name;
    return joined;
}
