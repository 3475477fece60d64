// Helpers for desktop tests: a private X server and helper programs run
// against it.
#include "gui/guisupport.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The longest wait for the server or a helper program on a busy machine.
constexpr int PATIENCE_SECONDS = 60;

// Reads the display number that Xvfb writes once it accepts clients.
std::string read_display_number(int fd)
{
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(PATIENCE_SECONDS);
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char c;
        if (read(fd, &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    return number;
}

} // namespace

x_server::x_server() : owner(getpid())
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        const std::string fd = std::to_string(fds[1]);
        // -noreset: by default the server resets when its last client leaves,
        // and refuses connections meanwhile; the readiness check below is such
        // a client, and a program started right after it would find no display.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    const std::string number = read_display_number(fds[0]);
    close(fds[0]);
    if (number.empty()) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        throw std::runtime_error("Xvfb did not start");
    }
    display = ":" + number;
    // Clients started from here on must find the server taking connections.
    const bool accepts = wait_until(
        [&] {
            Display* d = XOpenDisplay(display.c_str());
            if (d != nullptr)
                XCloseDisplay(d);
            return d != nullptr;
        },
        PATIENCE_SECONDS);
    if (!accepts) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        throw std::runtime_error("Xvfb on " + display + " takes no connections");
    }
}

x_server::~x_server()
{
    if (getpid() != owner)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

child_result run_on_display(const x_server& x, const std::vector<std::string>& argv)
{
    temp_dir home;
    run_options options;
    options.cwd = home.path;
    options.env = {"DISPLAY=" + x.display, "HOME=" + home.path, "PATH=/usr/bin:/bin"};
    options.own_environment = true;
    child_process helper;
    start_program(helper, "/usr/bin/" + argv.at(0), argv, options);
    return finish_child(helper, PATIENCE_SECONDS);
}

void close_window(const x_server& x, unsigned long window_id)
{
    Display* d = XOpenDisplay(x.display.c_str());
    if (d == nullptr)
        throw std::runtime_error("cannot open display " + x.display);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window_id;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window_id, False, NoEventMask, &ev);
    XCloseDisplay(d);
}
