// Making the staging file of a replacement. Its name, where it needs one, is
// a fixed short prefix and a random part, so it fits in any directory that
// holds the target, however long the target's own name.
#include "staging.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "signal_cleanup.h"

namespace {

constexpr int name_tries = 100;
constexpr char name_prefix[] = ".lcnew-";
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t random_length = 10;

std::string fresh_name()
{
    unsigned char random[random_length];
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
    std::string name = name_prefix;
    for (unsigned char byte : random)
        name += alphabet[byte % (sizeof alphabet - 1)];
    return name;
}

// A live writer holds a lock on its staging file from the moment it is made;
// the kernel drops it when the writer dies. fd is a new file, so nothing else
// can hold the lock yet.
int claimed(int fd)
{
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Whether name has exactly the form fresh_name gives: anything else, such as
// a user's own ".lcnew-notes", was not made here.
bool generated_name(const char* name)
{
    if (std::strncmp(name, name_prefix, sizeof name_prefix - 1) != 0)
        return false;
    const char* random = name + sizeof name_prefix - 1;
    if (std::strlen(random) != random_length)
        return false;
    for (const char* c = random; *c != '\0'; ++c)
        if (std::strchr(alphabet, *c) == nullptr)
            return false;
    return true;
}

// Removes the staging file name from dir_fd when no writer holds it any more:
// one whose writer, this user, was killed between naming it and renaming it.
// The name must still be the file that was locked, so a file put there since
// stays.
void remove_if_abandoned(int dir_fd, const char* name)
{
    int fd = openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened, named;
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == geteuid()
        && flock(fd, LOCK_EX | LOCK_NB) == 0 && fstatat(dir_fd, name, &named, AT_SYMLINK_NOFOLLOW) == 0
        && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        unlinkat(dir_fd, name, 0);
    close(fd);
}

} // namespace

int open_nameless(int dir_fd)
{
    int fd = openat(dir_fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Kernels and file systems without nameless files answer in these ways.
    if (fd < 0 && (errno == EISDIR || errno == EINVAL || errno == ENOTSUP))
        errno = EOPNOTSUPP;
    return claimed(fd);
}

void sweep_abandoned(int dir_fd)
{
    int fd = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        close(fd);
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        if (generated_name(entry->d_name))
            remove_if_abandoned(dir_fd, entry->d_name);
    }
    closedir(dir);
}

int open_named(int dir_fd, std::string& name)
{
    for (int i = 0; i < name_tries; ++i) {
        name = fresh_name();
        // Registered first, so that no moment exists where the file stands
        // unregistered; a signal before the create finds nothing to remove.
        if (!register_for_removal(dir_fd, name.c_str()))
            return -1;
        int fd =
            claimed(openat(dir_fd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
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

int open_staging_in(int dir_fd, std::string& name)
{
    name.clear();
    // A nameless file is named through /proc, or by a process that may
    // link any descriptor (AT_EMPTY_PATH); without either it could never
    // take the name.
    if (access("/proc/self/fd", X_OK) == 0 || geteuid() == 0) {
        int fd = open_nameless(dir_fd);
        if (fd >= 0 || errno != EOPNOTSUPP)
            return fd;
    }
    return open_named(dir_fd, name);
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
