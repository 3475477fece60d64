// Benchmark of configctl watch on the example data: the processor time and
// wake-ups of an idle watch over some seconds, and the delay from a change
// of the settings file to its printed line, for a new file renamed over it
// and for a whole configctl set. Prints the figures.
//   watch_bench [IDLE_SECONDS [ROUNDS]]   (default 5 and 40; files go to a scratch directory)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/testsupport.h"

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point start)
{
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

pid_t spawn(const std::vector<std::string>& args, int out_fd)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (out_fd >= 0)
            dup2(out_fd, STDOUT_FILENO);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Time on a processor in nanoseconds, and voluntary context switches
// (wake-ups), of all the process's threads (GIO has a worker of its own).
struct usage {
    double cpu_ns = 0;
    long wakeups = 0;
    std::size_t threads = 0;
};

usage usage_of(pid_t pid)
{
    usage u;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const std::string& task : dir_entries(tasks)) {
        double ns = 0;
        std::istringstream(read_file(tasks + "/" + task + "/schedstat")) >> ns;
        u.cpu_ns += ns;
        std::istringstream status(read_file(tasks + "/" + task + "/status"));
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                u.wakeups += std::stol(line.substr(line.find(':') + 1));
        }
        ++u.threads;
    }
    return u;
}

// Waits for one line of the watch's output; false after ten seconds.
bool read_line(int fd, std::string* pending)
{
    const auto start = clock_type::now();
    while (pending->find('\n') == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buffer[4096];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            pending->append(buffer, static_cast<std::size_t>(n));
        }
        if (ms_since(start) > 10000)
            return false;
    }
    pending->erase(0, pending->find('\n') + 1);
    return true;
}

void print_delays(const char* what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) {
        std::printf("%-40s no line came\n", what);
        return;
    }
    std::printf("%-40s median %6.1f ms  p90 %6.1f ms  min %6.1f ms  max %6.1f ms  (%zu changes)\n", what,
                ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.front(), ms.back(), ms.size());
}

} // namespace

int main(int argc, char** argv)
{
    const double idle_seconds = argc > 1 ? std::atof(argv[1]) : 5;
    const int rounds = (argc > 2 ? std::atoi(argv[2]) : 40) / 2 * 2;
    temp_dir t;
    const std::string data = t / "data", user = t / "user", settings = user + "/settings.xml";
    make_dirs(data);
    make_dirs(user);
    write_file(data + "/setup.config", read_file(std::string(EXAMPLE_DATA) + "/setup.config"));
    write_file(data + "/Version.txt", user + " 1.0\n");
    const std::string example = read_file(std::string(EXAMPLE_DATA) + "/settings.xml");
    write_file(settings, example);
    const std::string log = t / "follow.log";
    setenv("LC_FOLLOW_LOG", log.c_str(), 1);

    int out[2];
    if (pipe(out) != 0)
        return 1;
    const pid_t watch = spawn({CONFIGCTL, "--data", data, "watch", "Detail"}, out[1]);
    close(out[1]);
    const auto started = clock_type::now();
    while (!file_exists(log) || read_file(log).find("watching") == std::string::npos) {
        if (ms_since(started) > 10000) {
            std::fprintf(stderr, "watch_bench: configctl watch never started\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::printf("configctl watch Detail on %zu bytes of settings (the example data), started in %.1f ms\n",
                example.size(), ms_since(started));

    const usage before = usage_of(watch);
    std::this_thread::sleep_for(std::chrono::duration<double>(idle_seconds));
    const usage after = usage_of(watch);
    std::printf("idle for %.1f s: %.3f ms of processor time, %ld wake-ups in its %zu threads\n", idle_seconds,
                (after.cpu_ns - before.cpu_ns) / 1e6, after.wakeups - before.wakeups, after.threads);

    // Each change switches Detail between low and high: one line each.
    std::string pending;
    std::vector<double> renamed, switched;
    std::string low = example;
    low.replace(low.find("#set Detail medium"), std::string("#set Detail medium").size(), "#set Detail low");
    for (int i = 0; i < rounds; ++i) {
        write_file(settings + ".new", i % 2 == 0 ? low : example);
        const auto start = clock_type::now();
        std::rename((settings + ".new").c_str(), settings.c_str());
        if (read_line(out[0], &pending))
            renamed.push_back(ms_since(start));
    }
    // The settings file holds Detail medium again: the rounds are even.
    for (int i = 0; i < rounds; ++i) {
        const auto start = clock_type::now();
        const pid_t set =
            spawn({CONFIGCTL, "--data", data, "set", "Detail", i % 2 == 0 ? "high" : "medium"}, -1);
        if (read_line(out[0], &pending))
            switched.push_back(ms_since(start));
        waitpid(set, nullptr, 0);
    }
    print_delays("a new file renamed over it, to its line:", renamed);
    print_delays("configctl set started, to its line:", switched);

    const usage total = usage_of(watch);
    kill(watch, SIGTERM);
    int status = 0;
    waitpid(watch, &status, 0);
    std::printf("processor time in all: %.1f ms; exit status on SIGTERM: %d\n", total.cpu_ns / 1e6,
                WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return 0;
}
