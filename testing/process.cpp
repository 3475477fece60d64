// Starting, waiting for and collecting the tests' child processes.
#include "testing/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

void set_limit(int resource, long value)
{
    if (value < 0)
        return;
    const rlimit limit{rlim_t(value), rlim_t(value)};
    setrlimit(resource, &limit);
}

// A reader thread must never hold a lock of the sanitizers' runtime while
// the test forks a child that goes on running the test's code (start_in_child):
// the child would find that lock taken for good (the runtime takes no care of
// fork), and its first allocation or thread would wait forever. A reader takes
// such locks as it starts, as it allocates and as it ends; so fork waits until
// a new reader runs, takes allocation_guard while a reader allocates, and a
// reader that has read everything waits, parked, until the test collects its
// child (never while the test forks) before it ends.
std::mutex allocation_guard;

} // namespace

// What a reader thread and the test tell each other.
struct reader_gate {
    std::mutex m;
    std::condition_variable told;
    bool running = false;
    bool may_end = false;
};

namespace {

void tell(reader_gate& gate, bool reader_gate::*what)
{
    const std::lock_guard<std::mutex> held(gate.m);
    gate.*what = true;
    gate.told.notify_all();
}

void wait_for(reader_gate& gate, bool reader_gate::*what)
{
    std::unique_lock<std::mutex> held(gate.m);
    gate.told.wait(held, [&] { return gate.*what; });
}

// Reads both pipes to their end, whichever the child fills first.
void drain(int out, int err, std::string& out_text, std::string& err_text, reader_gate& gate)
{
    tell(gate, &reader_gate::running);
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    std::string* sinks[2] = {&out_text, &err_text};
    int open_count = 2;
    while (open_count > 0) {
        if (poll(fds, 2, -1) < 0)
            continue;
        for (int i = 0; i < 2; i++) {
            if (fds[i].fd < 0 || !fds[i].revents)
                continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            const std::lock_guard<std::mutex> held(allocation_guard);
            if (n > 0) {
                sinks[i]->append(buffer, size_t(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                open_count--;
            }
        }
    }
    wait_for(gate, &reader_gate::may_end);
}

// Lets the child's reader end once it has read everything, and waits for it.
void end_reader(child_process& child)
{
    if (!child.reader.joinable())
        return;
    tell(*child.gate, &reader_gate::may_end);
    child.reader.join();
}

// Forks with standard output and error of the child going into pipes that a
// reader thread of the parent empties; in the child, standard input is
// /dev/null and cwd (unless empty) the current directory.
void fork_child(child_process& child, const std::string& cwd)
{
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    std::fflush(nullptr);
    {
        const std::lock_guard<std::mutex> held(allocation_guard);
        child.pid = fork();
    }
    if (child.pid < 0)
        throw std::runtime_error("fork failed");
    if (child.pid == 0) {
        const int devnull = open("/dev/null", O_RDONLY);
        if (devnull < 0 || dup2(devnull, 0) < 0 || dup2(out[1], 1) < 0 || dup2(err[1], 2) < 0
            || (!cwd.empty() && chdir(cwd.c_str()) != 0))
            _exit(99);
        for (int fd : {out[0], out[1], err[0], err[1], devnull})
            close(fd);
        return;
    }
    close(out[1]);
    close(err[1]);
    child.gate = std::make_shared<reader_gate>();
    child.reader =
        std::thread(drain, out[0], err[0], std::ref(child.out), std::ref(child.err), std::ref(*child.gate));
    wait_for(*child.gate, &reader_gate::running);
}

// The environment of a program started with options.
// The name of a "NAME=value" entry, with its '='.
std::string name_of(const std::string& entry)
{
    return entry.substr(0, entry.find('=') + 1);
}

std::vector<std::string> environment_of(const run_options& options)
{
    std::vector<std::string> env;
    // An entry of the options takes the place of the test's own of that name:
    // a program reads the first of two (LC_ALL=de_DE.UTF-8 after the test's
    // LC_ALL=C.UTF-8 would go unseen).
    const auto given = [&](const std::string& entry) {
        for (const std::string& e : options.env)
            if (name_of(e) == name_of(entry))
                return true;
        return false;
    };
    if (!options.own_environment)
        for (char** entry = environ; *entry != nullptr; ++entry)
            if (!given(*entry))
                env.push_back(*entry);
    env.insert(env.end(), options.env.begin(), options.env.end());
    // A sanitizer build checks for leaks as the program exits, from a helper
    // that stops every thread; a kill in that moment makes the helper report
    // the vanished thread, which says nothing about the program.
    if (!options.leak_check)
        for (std::string& entry : env)
            if (entry.rfind("ASAN_OPTIONS=", 0) == 0)
                entry += ":detect_leaks=0";
    return env;
}

} // namespace

run_options in_dir(const std::string& cwd)
{
    run_options options;
    options.cwd = cwd;
    return options;
}

void start_program(child_process& child, const std::string& program, const std::vector<std::string>& argv,
                   const run_options& options)
{
    const std::vector<std::string> env = environment_of(options);
    std::vector<char*> args = c_strings(argv);
    std::vector<char*> envp = c_strings(env);
    fork_child(child, options.cwd);
    if (child.pid == 0) {
        if (!options.output_file.empty()) {
            const int fd = open(options.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            if (fd < 0 || dup2(fd, 1) < 0)
                _exit(99);
            close(fd);
        }
        set_limit(RLIMIT_FSIZE, options.file_size_limit);
        set_limit(RLIMIT_DATA, options.data_limit);
        // Stays ignored across exec: a write past the limit fails with EFBIG.
        signal(SIGXFSZ, options.file_size_signal ? SIG_DFL : SIG_IGN);
        execve(program.c_str(), args.data(), envp.data());
        _exit(98);
    }
}

void start_in_child(child_process& child, const std::string& cwd, const std::function<void()>& body,
                    bool leak_check)
{
    fork_child(child, cwd);
    if (child.pid != 0)
        return;
    try {
        body();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "exception in the child: %s\n", e.what());
        std::fflush(nullptr);
        _exit(97);
    } catch (...) {
        std::fputs("exception in the child\n", stderr);
        std::fflush(nullptr);
        _exit(97);
    }
    if (leak_check)
        std::exit(0);
    std::fflush(nullptr);
    _exit(0);
}

bool wait_until(const std::function<bool()>& condition, double timeout_seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool has_ended(const child_process& child)
{
    siginfo_t info{};
    return waitid(P_PID, id_t(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0
           && info.si_pid == child.pid;
}

child_result finish_child(child_process& child, double timeout_seconds)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeout_seconds);
    child_result r;
    int raw = 0;
    rusage usage{};
    pid_t ended = 0;
    while ((ended = wait4(child.pid, &raw, timeout_seconds < 0 ? 0 : WNOHANG, &usage)) == 0
           && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (ended == child.pid) {
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        r.peak_kib = usage.ru_maxrss;
        r.cpu_seconds = double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6
                        + double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
    } else {
        kill_child(child);
    }
    child.pid = -1;
    end_reader(child);
    r.out = child.out;
    r.err = child.err;
    return r;
}

namespace {

// The stacks of every thread of process pid, by gdb; what gdb said where it
// could not tell them.
std::string stacks_of(pid_t pid)
{
    const char* gdb = "/usr/bin/gdb";
    if (access(gdb, X_OK) != 0)
        return "(no stacks: gdb is not installed)\n";
    child_process tracer;
    start_program(tracer, gdb,
                  {"gdb", "-p", std::to_string(pid), "-batch", "-nx", "-ex", "thread apply all bt"});
    const child_result r = finish_child(tracer, 60);
    return r.out + r.err;
}

} // namespace

child_result finish_child_showing_hang(child_process& child, double timeout_seconds)
{
    if (wait_until([&] { return has_ended(child); }, timeout_seconds))
        return finish_child(child);
    const pid_t pid = child.pid;
    const std::string stacks = stacks_of(pid);
    child_result r = finish_child(child, 0);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", timeout_seconds);
    const std::string told =
        std::string("\nstill running after ") + seconds + " s, killed; its stacks:\n" + stacks;
    r.err += told;
    // Also in the test's own log, for a test that shows nothing of the child's words.
    std::fprintf(stderr, "child %d %s", int(pid), told.c_str() + 1);
    return r;
}

void kill_child(child_process& child, int signo)
{
    kill(child.pid, signo);
    waitpid(child.pid, nullptr, 0);
    child.pid = -1;
    end_reader(child);
}

child_process::~child_process()
{
    if (pid > 0)
        kill_child(*this);
    end_reader(*this);
}

child_result run_program(const std::string& program, const std::vector<std::string>& argv,
                         const run_options& options)
{
    child_process child;
    start_program(child, program, argv, options);
    return finish_child(child);
}

child_result run_in_child(const std::string& cwd, const std::function<void()>& body, double timeout_seconds)
{
    child_process child;
    start_in_child(child, cwd, body);
    return timeout_seconds < 0 ? finish_child(child) : finish_child_showing_hang(child, timeout_seconds);
}

std::string why_no_other_user()
{
    if (geteuid() != 0)
        return "only root can run a program as another user (the full suite runs as root)";
    if (access(SETPRIV, X_OK) != 0)
        return std::string(SETPRIV) + " is not installed";
    return "";
}

std::vector<char*> c_strings(const std::vector<std::string>& v)
{
    std::vector<char*> out;
    for (const std::string& s : v)
        out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}
