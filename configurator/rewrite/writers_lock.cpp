// The writers' lock of the settings file: flock on a lock file beside it, or
// on its directory where no lock file can be had.
#include "rewrite/writers_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "settings/datadir.h"
#include "settings/model.h"
#include "safefile/safefile.h"
#include "settings/setupfile.h"

namespace {

int nesting_depth = 0;

// The lock file, made readable by everyone so that every user who shares the
// settings file opens and locks the same one, whatever their umask. flock
// needs no more than a read-only descriptor. O_NOFOLLOW and O_NONBLOCK keep a
// planted link or pipe from being followed or from blocking.
int open_lock_file(const std::string& path)
{
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    for (int tries = 0; tries < 10; ++tries) {
        int fd = open(path.c_str(), flags);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        fd = open(path.c_str(), flags | O_CREAT | O_EXCL, 0444);
        if (fd >= 0) {
            if (fchmod(fd, 0444) != 0) {
                close(fd);
                return -1;
            }
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// The file the passes write, with its links followed.
std::string settings_path()
{
    std::string destination =
        origconfig ? mangle_config(CONFIG.config_file) : std::string(CONFIG.config_file);
    std::string target;
    return resolve_links(destination, target) ? target : destination;
}

} // namespace

writers_lock::writers_lock(writers_lock&& other) noexcept : fd(other.fd), counted(other.counted)
{
    other.fd = -1;
    other.counted = false;
}

writers_lock::~writers_lock()
{
    if (counted)
        --nesting_depth;
    // Closing the last descriptor of the open file releases the lock.
    if (fd >= 0)
        close(fd);
}

writers_lock lock_writers()
{
    writers_lock held;
    held.counted = true;
    if (nesting_depth++ > 0)
        return held;
    const std::string settings = settings_path();
    held.fd = open_lock_file(settings + ".lock");
    if (held.fd < 0)
        held.fd = open(directory_of(settings).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (held.fd < 0)
        return held;
    while (flock(held.fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            close(held.fd);
            held.fd = -1;
            break;
        }
    }
    return held;
}
