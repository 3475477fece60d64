// Removal of registered staging files from a signal handler. The handler
// uses only async-signal-safe calls: it unlinks every registered name, puts
// back the action the signal had before and raises it again, so the process
// ends (or its own handler runs) as it would have.
#include "signal_cleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// A program writes one file at a time; a few slots leave room to spare.
constexpr int slot_count = 4;
constexpr std::size_t name_size = 32;

struct removal_slot {
    volatile sig_atomic_t used;
    int dir_fd;
    char name[name_size];
};

removal_slot slots[slot_count];
const int cleanup_signals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[3];
bool installed = false;

int signal_index(int signo)
{
    for (int i = 0; i < 3; ++i)
        if (cleanup_signals[i] == signo)
            return i;
    return -1;
}

void remove_registered(int signo)
{
    for (removal_slot& slot : slots)
        if (slot.used)
            unlinkat(slot.dir_fd, slot.name, 0);
    int i = signal_index(signo);
    if (i >= 0)
        sigaction(signo, &previous[i], nullptr);
    raise(signo);
}

// A signal the process ignores (nohup) stays ignored.
void install_once()
{
    if (installed)
        return;
    installed = true;
    for (int i = 0; i < 3; ++i) {
        struct sigaction current;
        if (sigaction(cleanup_signals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = remove_registered;
        sigemptyset(&action.sa_mask);
        if (sigaction(cleanup_signals[i], &action, &previous[i]) != 0)
            previous[i] = current;
    }
}

} // namespace

bool register_for_removal(int dir_fd, const char* name)
{
    install_once();
    if (std::strlen(name) >= name_size) {
        errno = ENOSPC;
        return false;
    }
    for (removal_slot& slot : slots) {
        if (slot.used)
            continue;
        slot.dir_fd = dir_fd;
        std::strcpy(slot.name, name);
        slot.used = 1;
        return true;
    }
    errno = ENOSPC;
    return false;
}

void unregister_removal(const char* name)
{
    for (removal_slot& slot : slots)
        if (slot.used && std::strcmp(slot.name, name) == 0)
            slot.used = 0;
}
