// A new file under a name: the contents go into a file of their own in the
// name's directory, which then takes the name by a rename, so that whatever
// stood there (a file of somebody else's, a link) is replaced as a whole and
// never written through or followed. Nothing is removed before the new file
// is in place.
#include "safefile/safefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "locate.h"
#include "staging.h"

namespace {

mode_t new_file_mode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool write_whole(int fd, const std::string& text)
{
    for (std::size_t put = 0; put < text.size();) {
        ssize_t n = write(fd, text.data() + put, text.size() - put);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        put += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool safe_put_new(const std::string& path, const std::string& text)
{
    const std::string name = base_of(path);
    if (name.empty() || name == "." || name == "..") {
        errno = EISDIR;
        return false;
    }
    fd_holder dir(open(directory_of(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0)
        return false;
    sweep_abandoned(dir.fd);
    std::string staging;
    fd_holder file(open_staging_in(dir.fd, staging));
    if (file.fd < 0)
        return false;
    if (fchmod(file.fd, new_file_mode()) != 0 || !write_whole(file.fd, text)
        || (staging.empty() && !name_nameless(file.fd, dir.fd, staging))) {
        if (!staging.empty())
            remove_staging(dir.fd, staging);
        return false;
    }
    if (renameat(dir.fd, staging.c_str(), dir.fd, name.c_str()) != 0) {
        remove_staging(dir.fd, staging);
        return false;
    }
    forget_staging(staging);
    return true;
}
