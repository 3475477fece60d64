// Making the staging file of a replacement. Its name, where it needs one, is
// a fixed short prefix and a random part, so it fits in any directory that
// holds the target, however long the target's own name.
#include "staging.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "signal_cleanup.h"

namespace {

constexpr int name_tries = 100;

std::string fresh_name()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[10];
    if (getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        // Without the kernel's randomness the name need only differ from its
        // neighbours; the exclusive create catches the rest.
        unsigned long mix = static_cast<unsigned long>(std::time(nullptr)) * 2654435761u
                            ^ static_cast<unsigned long>(getpid()) ^ reinterpret_cast<unsigned long>(&mix);
        for (unsigned char& byte : random) {
            mix = mix * 6364136223846793005u + 1442695040888963407u;
            byte = static_cast<unsigned char>(mix >> 56);
        }
    }
    std::string name = ".lcnew-";
    for (unsigned char byte : random)
        name += alphabet[byte % (sizeof alphabet - 1)];
    return name;
}

} // namespace

int open_nameless(int dir_fd)
{
    int fd = openat(dir_fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Kernels and file systems without nameless files answer in these ways.
    if (fd < 0 && (errno == EISDIR || errno == EINVAL || errno == ENOTSUP))
        errno = EOPNOTSUPP;
    return fd;
}

int open_named(int dir_fd, std::string& name)
{
    for (int i = 0; i < name_tries; ++i) {
        name = fresh_name();
        // Registered first, so that no moment exists where the file stands
        // unregistered; a signal before the create finds nothing to remove.
        if (!register_for_removal(dir_fd, name.c_str()))
            return -1;
        int fd = openat(dir_fd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
            return fd;
        int error = errno;
        unregister_removal(name.c_str());
        errno = error;
        if (error != EEXIST)
            return -1;
    }
    return -1;
}

bool name_nameless(int fd, int dir_fd, std::string& name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int i = 0; i < name_tries; ++i) {
        name = fresh_name();
        if (!register_for_removal(dir_fd, name.c_str()))
            return false;
        // Through /proc any user may link the file; AT_EMPTY_PATH needs a
        // privilege but no /proc.
        if (linkat(AT_FDCWD, self.c_str(), dir_fd, name.c_str(), AT_SYMLINK_FOLLOW) == 0
            || linkat(fd, "", dir_fd, name.c_str(), AT_EMPTY_PATH) == 0)
            return true;
        int error = errno;
        unregister_removal(name.c_str());
        errno = error;
        if (error != EEXIST)
            return false;
    }
    return false;
}

void remove_staging(int dir_fd, const std::string& name)
{
    int error = errno;
    unlinkat(dir_fd, name.c_str(), 0);
    unregister_removal(name.c_str());
    errno = error;
}

void forget_staging(const std::string& name)
{
    unregister_removal(name.c_str());
}
