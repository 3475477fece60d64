// Runs a program as a child process, capturing its standard output and error.
#include "testing/run_program.h"
#include "testing/testsupport.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A negative value keeps the inherited limit, while 0 is a real limit. Soft and hard limits are
// set alike.
void set_limit(int resource, long value)
{
    if (value < 0)
        return;
    rlimit limit{rlim_t(value), rlim_t(value)};
    setrlimit(resource, &limit);
}

// Runs in the forked child and never returns: a successful execv replaces the process, and a
// failed one falls through to exit status 127.
[[noreturn]] void exec_child(const std::vector<std::string>& args, int out, int err, const run_limits& limits)
{
    int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, 0);
    dup2(out, 1);
    dup2(err, 2);
    set_limit(RLIMIT_FSIZE, limits.file_size);
    set_limit(RLIMIT_DATA, limits.data);
    signal(SIGXFSZ, SIG_IGN); // a write past the size limit then fails with EFBIG
    std::vector<char*> argv = c_strings(args);
    // No PATH search happens: args[0] serves as both the file to run and the program's own
    // argv[0], so args must not be empty.
    execv(argv[0], argv.data());
    _exit(127);
}

// Reads both pipes to their end, whichever the child fills first.
void drain(int out, int err, run_result& result)
{
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open_count = 2;
    while (open_count > 0) {
        if (poll(fds, 2, -1) < 0)
            throw std::runtime_error("poll failed");
        for (int i = 0; i < 2; i++) {
            // A closed write end shows up as POLLHUP, which poll reports unasked, so any event
            // leads to a read.
            if (fds[i].fd < 0 || !fds[i].revents)
                continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, size_t(n));
            } else {
                close(fds[i].fd);
                // poll skips negative descriptors, so the other pipe can still be waited for.
                fds[i].fd = -1;
                open_count--;
            }
        }
    }
}

} // namespace

run_result run_program(const std::vector<std::string>& args, const run_limits& limits)
{
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        close(out[0]);
        close(err[0]);
        exec_child(args, out[1], err[1], limits);
    }
    // While the parent held these write ends, drain would never see end of file.
    close(out[1]);
    close(err[1]);
    run_result result;
    // Emptying the pipes comes before waitpid, since a child blocked on a full pipe would never
    // exit.
    drain(out[0], err[0], result);
    int status;
    waitpid(pid, &status, 0);
    // Exit code 3 gives 3; death by SIGKILL (9) gives 128 + 9 = 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}
