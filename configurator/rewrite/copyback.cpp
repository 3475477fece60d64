// Copying the temporary file back over the configuration file. The new text
// goes into a fresh file in the destination's own directory, reaches the disk
// and is renamed over the destination, so a crash, a kill or a full disk leaves
// either the old or the new file. Only when no file can be made in that
// directory is the destination emptied and written in place.
#include "copyback.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "datadir.h"
#include "failure.h"
#include "model.h"
#include "setupfile.h"
#include "textwriter.h"

namespace {

// Closes a file descriptor when it goes out of scope.
struct fd_guard {
    int fd;
    explicit fd_guard(int descriptor) : fd(descriptor) {}
    fd_guard(const fd_guard&) = delete;
    fd_guard& operator=(const fd_guard&) = delete;
    ~fd_guard()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Closes at once; false when the close reports an error.
    bool close_now()
    {
        int descriptor = fd;
        fd = -1;
        return ::close(descriptor) == 0;
    }
};

[[noreturn]] void destination_failed()
{
    pass_failed("Unable to write  to %s\n", CONFIG.config_file);
}

[[noreturn]] void temp_unreadable()
{
    pass_failed("Unable to read from %s\n", CONFIG.temp_file);
}

enum class copy_result { done, read_failed, write_failed };

// Copies everything from in to out, byte for byte: inside the kernel as long
// as it can, then through a buffer from wherever that stopped. The buffer also
// tells a failed read from a failed write.
copy_result copy_fd(int in, int out)
{
    while (::sendfile(out, in, nullptr, std::size_t{1} << 30) > 0) {
    }
    std::vector<char> buffer(1 << 17);
    for (;;) {
        ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got == 0)
            return copy_result::done;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return copy_result::read_failed;
        }
        if (!write_all(out, buffer.data(), static_cast<std::size_t>(got)))
            return copy_result::write_failed;
    }
}

std::string dir_of(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string base_of(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool read_link(const std::string& path, off_t size_hint, std::string* target)
{
    std::vector<char> buffer(size_hint > 0 ? static_cast<std::size_t>(size_hint) + 1 : 4096);
    ssize_t got = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (got < 0 || static_cast<std::size_t>(got) >= buffer.size())
        return false;
    target->assign(buffer.data(), static_cast<std::size_t>(got));
    return true;
}

// Follows symbolic links from path to the file they end at, which need not
// exist yet, so that the file is replaced and the links stay links. False for
// a link that cannot be read or a chain too long to be followed.
bool resolve_links(std::string path, std::string* target)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = path;
            return true;
        }
        std::string link;
        if (!read_link(path, st.st_size, &link) || link.empty())
            return false;
        path = link[0] == '/' ? link : dir_of(path) + link;
    }
    return false;
}

mode_t current_umask()
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The new file takes the destination's owner where the process may give it
// away, and its permission bits; without a destination, those of a new file.
bool take_destination_mode(int fd, const struct stat* destination)
{
    if (destination == nullptr)
        return ::fchmod(fd, 0666 & ~current_umask()) == 0;
    // Ownership is kept where the process may do so (root rewriting a user's
    // file); otherwise the file is the user's own anyway. The owner goes first
    // because changing it clears set-id bits that the mode then restores.
    [[maybe_unused]] int owner_kept = ::fchown(fd, destination->st_uid, destination->st_gid);
    return ::fchmod(fd, destination->st_mode & 07777) == 0;
}

// Writes the text into a new file beside target and renames it over target,
// whose status is given when it exists. False when the directory allows no
// new file.
bool replace_by_rename(int temp_fd, const std::string& target, const struct stat* existing)
{
    std::string staging = dir_of(target) + "." + base_of(target) + ".XXXXXX";
    fd_guard out(::mkostemp(staging.data(), O_CLOEXEC));
    if (out.fd < 0) {
        if (errno == EACCES || errno == EPERM)
            return false;
        destination_failed();
    }
    copy_result copied = copy_fd(temp_fd, out.fd);
    if (copied == copy_result::done && take_destination_mode(out.fd, existing) && ::fsync(out.fd) == 0
        && out.close_now() && ::rename(staging.c_str(), target.c_str()) == 0)
        return true;
    ::unlink(staging.c_str());
    if (copied == copy_result::read_failed)
        temp_unreadable();
    destination_failed();
}

// The fallback: empties the destination and writes it again.
void copy_in_place(int temp_fd, const std::string& destination)
{
    fd_guard out(::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (out.fd < 0)
        destination_failed();
    copy_result copied = copy_fd(temp_fd, out.fd);
    if (copied == copy_result::read_failed)
        temp_unreadable();
    if (copied == copy_result::write_failed || !out.close_now())
        destination_failed();
}

} // namespace

void copy_back(const std::string& temp_path)
{
    fd_guard temp(::open(temp_path.c_str(), O_RDONLY | O_CLOEXEC));
    if (temp.fd < 0)
        temp_unreadable();
    std::string destination =
        origconfig ? mangle_config(CONFIG.config_file) : std::string(CONFIG.config_file);
    std::string target;
    if (!resolve_links(destination, &target))
        destination_failed();
    struct stat st;
    bool exists = ::stat(target.c_str(), &st) == 0;
    // A destination that may not be written stays as it is, as it would when
    // opening it for writing failed.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        destination_failed();
    // Only a regular file is replaced by a new one; anything else, such as a
    // device, is written where it is.
    if (exists && !S_ISREG(st.st_mode))
        copy_in_place(temp.fd, destination);
    else if (!replace_by_rename(temp.fd, target, exists ? &st : nullptr))
        copy_in_place(temp.fd, destination);
}
