// An interactive shell on a pseudo-terminal for the completion tests.
#include "pty_shell.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "testing/process.h"
#include "testing/testsupport.h"

// Runs a program on a pseudo-terminal and drives it from the controlling side. start_pty_shell
// comes first, since it sets the descriptor and process id that the other functions rely on;
// output gathers in shell.screen whenever one of them waits or types. The destructor kills and
// reaps the child, then closes the descriptor; the initial -1 values let it clean up after a start
// that threw halfway.
pty_shell::~pty_shell()
{
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (terminal >= 0)
        close(terminal);
}

std::string why_no_pty()
{
    int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0)
        return std::string("no pseudo-terminal: ") + std::strerror(errno);
    close(terminal);
    return "";
}

void start_pty_shell(pty_shell& shell, const std::vector<std::string>& argv,
                     const std::vector<std::string>& env, const std::string& cwd)
{
    shell.terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (shell.terminal < 0 || grantpt(shell.terminal) != 0 || unlockpt(shell.terminal) != 0)
        throw std::runtime_error("no pseudo-terminal");
    // ptsname may return a static buffer, so the name is copied. It and both arrays are built
    // before the fork, leaving the child little to do before execve.
    const std::string name = ptsname(shell.terminal);
    std::vector<char*> args = c_strings(argv);
    std::vector<char*> environment = c_strings(env);
    shell.pid = fork();
    if (shell.pid < 0)
        throw std::runtime_error("fork failed");
    if (shell.pid == 0) {
        // Only a session leader without a controlling terminal can acquire one, so setsid must
        // come before TIOCSCTTY.
        setsid();
        int side = open(name.c_str(), O_RDWR);
        // _exit skips the exit handlers and stdio buffers copied from the parent, which must not
        // run or be flushed twice.
        if (side < 0 || ioctl(side, TIOCSCTTY, 0) != 0 || chdir(cwd.c_str()) != 0)
            _exit(99);
        winsize size{};
        size.ws_row = 50;
        size.ws_col = 200;
        ioctl(side, TIOCSWINSZ, &size);
        dup2(side, 0);
        dup2(side, 1);
        dup2(side, 2);
        // When side is itself 0, 1 or 2, closing it would take away a standard stream.
        if (side > 2)
            close(side);
        execve(args[0], args.data(), environment.data());
        _exit(127);
    }
}

namespace {

// Reads what the shell has written, waiting at most milliseconds for some.
void read_screen(pty_shell& shell, int milliseconds)
{
    pollfd p{shell.terminal, POLLIN, 0};
    while (poll(&p, 1, milliseconds) > 0) {
        char buffer[4096];
        ssize_t n = read(shell.terminal, buffer, sizeof buffer);
        if (n <= 0)
            return;
        shell.screen.append(buffer, static_cast<std::size_t>(n));
        // Only the first poll waits; later rounds take what is already there and return once
        // nothing is left.
        milliseconds = 0;
    }
}

} // namespace

bool wait_for_line_editor(pty_shell& shell, double timeout_seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
    while (std::chrono::steady_clock::now() < end) {
        termios modes{};
        // Clearing ICANON is how a line editor turns off line-at-a-time input, and the change
        // shows from the controlling side too.
        if (tcgetattr(shell.terminal, &modes) == 0 && (modes.c_lflag & ICANON) == 0)
            return true;
        read_screen(shell, 20);
    }
    return false;
}

void type_keys(pty_shell& shell, const std::string& keys)
{
    for (std::size_t done = 0; done < keys.size();) {
        read_screen(shell, 0);
        ssize_t n = write(shell.terminal, keys.data() + done, keys.size() - done);
        if (n < 0)
            throw std::runtime_error("cannot type at the shell");
        // A write may take only part of the keys, so the next round drains the output and resumes
        // from here.
        done += static_cast<std::size_t>(n);
    }
}

bool wait_for_lines(pty_shell& shell, const std::string& file, const std::string& start, std::size_t lines,
                    double timeout_seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
    while (std::chrono::steady_clock::now() < end) {
        read_screen(shell, 20);
        if (file_exists(file)) {
            // The added line feed lets the first line match like the others: with start "a", the
            // file "ab\nac\n" counts 2.
            const std::string text = "\n" + read_file(file);
            std::size_t n = 0;
            for (std::size_t at = 0; (at = text.find("\n" + start, at)) != std::string::npos; ++at)
                ++n;
            if (n >= lines)
                return true;
        }
    }
    return false;
}
