// watch: a main loop over the follower of the settings file. Each look reads
// the file without the lock until two reads agree and prints what changed
// against what was printed before, a line at a time straight to standard
// output; a file that cannot be read is said to be gone once, and back once.
// SIGINT, SIGTERM and SIGHUP come through a descriptor, which the loop and a
// write waiting on a full pipe both look at, so that either ends on them.
#include "watch.h"
#include "i18n/i18n.h"

#include <glib-unix.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "follow/follower.h"
#include "report.h"
#include "watchstate.h"

namespace {

// Disagreeing reads are tried again this soon.
constexpr guint RETRY_MS = 50;

// The second read comes this much later, so that an editor between two of
// its writes has more than a moment to go on.
constexpr gulong SECOND_READ_US = 10000;

void pause_between_reads()
{
    g_usleep(SECOND_READ_US);
}

struct watch_run {
    std::string path;
    watch_form form = watch_form::text;
    watch_state state;
    file_follower follower;
    GMainLoop* loop = nullptr;
    bool gone = false;
    guint retry_timer = 0;
    bool ended = false; // a signal came, or standard output went or could not be written
    int status = 0;
    int signals = -1;       // the signal descriptor
    std::string follow_log; // LC_FOLLOW_LOG: where tests learn what the watch did
};

void end_watch(watch_run& run)
{
    run.ended = true;
    g_main_loop_quit(run.loop);
}

// Waits until standard output takes a write; false once a signal came or the
// reader went, which end the watch.
bool output_ready(watch_run& run)
{
    for (;;) {
        pollfd fds[] = {{STDOUT_FILENO, POLLOUT, 0}, {run.signals, POLLIN, 0}};
        const int ready = poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return true; // the write tells what is wrong
        if (fds[1].revents != 0 || (fds[0].revents & (POLLERR | POLLHUP)) != 0) {
            end_watch(run);
            return false;
        }
        if (fds[0].revents != 0)
            return true;
    }
}

// Every byte of the line, at once, in pieces a pipe that polled writable
// takes without blocking; a reader that went ends the watch.
void write_line(watch_run& run, const std::string& line)
{
    std::size_t done = 0;
    while (done < line.size()) {
        if (!output_ready(run))
            return;
        const std::size_t piece = std::min<std::size_t>(line.size() - done, PIPE_BUF);
        const ssize_t n = ::write(STDOUT_FILENO, line.data() + done, piece);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (errno != EPIPE)
                run.status = fail(fill(_("standard output: %s"), {std::strerror(errno)}));
            end_watch(run);
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

void print_changes(watch_run& run, const std::string& text)
{
    for (const selection& change : take_text(run.state, text)) {
        if (!run.ended)
            write_line(run, watch_line(change, run.form));
    }
}

gboolean retry(gpointer data);

void tell_tests(const watch_run& run, const char* what)
{
    if (run.follow_log.empty())
        return;
    if (std::FILE* f = std::fopen(run.follow_log.c_str(), "ae")) {
        std::fprintf(f, "%s\n", what);
        std::fclose(f);
    }
}

// One look at the file; false while it cannot be read.
bool look(watch_run& run)
{
    std::string text;
    const agreed_read got = read_agreed(run.path, &text, pause_between_reads);
    if (got == agreed_read::unreadable) {
        if (!run.gone) {
            note(fill(_("%s is gone; waiting for it"), {run.path}));
            tell_tests(run, "gone");
        }
        run.gone = true;
        return false;
    }
    if (run.gone)
        note(fill(_("%s is back"), {run.path}));
    run.gone = false;
    if (got == agreed_read::disagreed) {
        if (run.retry_timer == 0)
            run.retry_timer = g_timeout_add(RETRY_MS, retry, &run);
        return true;
    }
    print_changes(run, text);
    return true;
}

gboolean retry(gpointer data)
{
    watch_run& run = *static_cast<watch_run*>(data);
    run.retry_timer = 0;
    if (!look(run))
        look_until_back(run.follower);
    return G_SOURCE_REMOVE;
}

// A signal came, or standard output hung up; stays a source until the watch removes it.
gboolean quit(gint, GIOCondition, gpointer data)
{
    end_watch(*static_cast<watch_run*>(data));
    return G_SOURCE_CONTINUE;
}

bool signalled(const watch_run& run)
{
    pollfd fd{run.signals, POLLIN, 0};
    return poll(&fd, 1, 0) > 0;
}

// Blocks the signals that end the watch and takes them through a
// descriptor; blocked before GIO starts a thread, so that none of its
// threads takes them either.
int signal_descriptor()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signo : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&set, signo);
    if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0)
        return -1;
    return signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

// The choices as they are at start, printed by no line.
int take_start(watch_run& run)
{
    std::string text;
    for (;;) {
        const agreed_read got = read_agreed(run.path, &text, pause_between_reads);
        if (got == agreed_read::unreadable)
            return unreadable(run.path, errno);
        if (got == agreed_read::agreed)
            break;
        if (signalled(run)) {
            run.ended = true;
            return 0;
        }
        g_usleep(RETRY_MS * 1000);
    }
    take_text(run.state, text);
    return 0;
}

} // namespace

int watch_command(const request& req, const settings_files& files)
{
    watch_run run;
    run.path = files.settings_path;
    run.form = req.json                     ? watch_form::json
               : isatty(STDOUT_FILENO) == 1 ? watch_form::terminal
                                            : watch_form::text;
    run.state.named = req.groups;
    if (const char* log = std::getenv("LC_FOLLOW_LOG"))
        run.follow_log = log;
    run.follower.path = run.path;
    run.follower.changed = [&run] {
        if (!look(run))
            look_until_back(run.follower);
    };
    run.follower.look = [&run] { return look(run); };
    // The reader going away shows as EPIPE, or sooner as a hang-up below.
    std::signal(SIGPIPE, SIG_IGN);
    run.signals = signal_descriptor();
    if (run.signals < 0)
        return fail(fill(_("cannot take signals: %s"), {std::strerror(errno)}));
    run.loop = g_main_loop_new(nullptr, FALSE);
    // Signals that come meanwhile end the loop once it runs.
    const guint sources[] = {
        g_unix_fd_add(run.signals, G_IO_IN, quit, &run),
        g_unix_fd_add(STDOUT_FILENO, static_cast<GIOCondition>(G_IO_ERR | G_IO_HUP), quit, &run),
    };
    // Followed before the first read, so that no change after it goes unheard.
    follow_file(run.follower);
    mark_seen(run.follower);
    run.status = take_start(run);
    if (run.status == 0 && !run.ended) {
        tell_tests(run, "watching");
        g_main_loop_run(run.loop);
    }
    for (guint source : sources)
        g_source_remove(source);
    if (run.retry_timer != 0)
        g_source_remove(run.retry_timer);
    unfollow(run.follower);
    g_main_loop_unref(run.loop);
    close(run.signals);
    return run.status;
}
