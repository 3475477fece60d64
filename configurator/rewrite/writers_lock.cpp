// The writers' lock of the settings file: flock on SETTINGS.lock beside it,
// made and kept readable by exactly the settings file's writers, whose rights
// are read from the settings file's mode and access control list.
#include "rewrite/writers_lock.h"

#include <endian.h>
#include <fcntl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "i18n/i18n.h"
#include "lock_rights.h"

namespace {

// The access control list as the kernel keeps it, in the
// system.posix_acl_access attribute.
const char ACL_ATTRIBUTE[] = "system.posix_acl_access";

std::vector<acl_entry> parse_acl(const std::vector<char>& data)
{
    std::vector<acl_entry> entries;
    posix_acl_xattr_header header;
    if (data.size() < sizeof header)
        return entries;
    std::memcpy(&header, data.data(), sizeof header);
    if (le32toh(header.a_version) != POSIX_ACL_XATTR_VERSION)
        return entries;
    for (std::size_t at = sizeof header; at + sizeof(posix_acl_xattr_entry) <= data.size();
         at += sizeof(posix_acl_xattr_entry)) {
        posix_acl_xattr_entry raw;
        std::memcpy(&raw, data.data() + at, sizeof raw);
        entries.push_back({le16toh(raw.e_tag), le16toh(raw.e_perm), le32toh(raw.e_id)});
    }
    return entries;
}

std::vector<char> encode_acl(const std::vector<acl_entry>& acl)
{
    posix_acl_xattr_header header{htole32(POSIX_ACL_XATTR_VERSION)};
    std::vector<char> data(sizeof header + acl.size() * sizeof(posix_acl_xattr_entry));
    std::memcpy(data.data(), &header, sizeof header);
    std::size_t at = sizeof header;
    for (const acl_entry& e : acl) {
        posix_acl_xattr_entry raw{htole16(e.tag), htole16(e.perm), htole32(e.id)};
        std::memcpy(data.data() + at, &raw, sizeof raw);
        at += sizeof raw;
    }
    return data;
}

// The attribute's bytes through get (getxattr or fgetxattr); empty when
// there is none or the file system keeps no lists.
template <typename Get> std::vector<char> read_attribute(const Get& get)
{
    std::vector<char> data(256);
    for (;;) {
        const ssize_t got = get(data.data(), data.size());
        if (got >= 0) {
            data.resize(static_cast<std::size_t>(got));
            return data;
        }
        if (errno != ERANGE)
            return {};
        const ssize_t needed = get(nullptr, 0);
        if (needed < 0)
            return {};
        data.resize(static_cast<std::size_t>(needed) + 64);
    }
}

// The rights of the file at path (links followed); false with errno set
// when it cannot be looked at.
bool read_rights(const std::string& path, file_rights* rights)
{
    if (stat(path.c_str(), &rights->st) != 0)
        return false;
    rights->acl = parse_acl(read_attribute(
        [&](void* data, std::size_t size) { return getxattr(path.c_str(), ACL_ATTRIBUTE, data, size); }));
    return true;
}

// The list of the open file; empty when it has none.
std::vector<acl_entry> acl_of(int fd)
{
    return parse_acl(read_attribute(
        [fd](void* data, std::size_t size) { return fgetxattr(fd, ACL_ATTRIBUTE, data, size); }));
}

// Gives the open file the list, or takes its extended list away when acl is
// empty; false with errno set when that fails.
bool set_acl(int fd, const std::vector<acl_entry>& acl)
{
    if (acl.empty())
        return fremovexattr(fd, ACL_ATTRIBUTE) == 0 || errno == ENODATA || errno == EOPNOTSUPP;
    const std::vector<char> data = encode_acl(acl);
    return fsetxattr(fd, ACL_ATTRIBUTE, data.data(), data.size(), 0) == 0;
}

bool same_acl(const std::vector<acl_entry>& a, const std::vector<acl_entry>& b)
{
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
                  return x.tag == y.tag && x.perm == y.perm && x.id == y.id;
              });
}

// The owner of the lock file keeps its mode, group and list in line with the
// settings file; nobody else can, and nobody else needs to.
void mend(int fd, const file_rights& settings)
{
    struct stat lock;
    if (fstat(fd, &lock) != 0 || lock.st_uid != geteuid())
        return;
    // A writer outside the settings file's group cannot give the lock that
    // group; the list then names the group instead.
    if (lock.st_gid != settings.st.st_gid && fchown(fd, static_cast<uid_t>(-1), settings.st.st_gid) == 0)
        lock.st_gid = settings.st.st_gid;
    const lock_access wanted = lock_access_for(settings, lock.st_uid, lock.st_gid);
    if (!same_acl(wanted.acl, acl_of(fd))) [[maybe_unused]]
        bool ignored = set_acl(fd, wanted.acl);
    // A list sets the mode's bits itself; fstat again to see them.
    if (fstat(fd, &lock) == 0 && (lock.st_mode & 07777) != wanted.mode) [[maybe_unused]]
        int ignored = fchmod(fd, wanted.mode);
}

// A lock file that its own owner cannot read (the settings file was not
// writable when it was made) gets the mode it should have now.
bool mend_unreadable(const std::string& path, mode_t mode)
{
    struct stat st;
    const bool mine = lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid();
    if (!mine || chmod(path.c_str(), mode) != 0) {
        errno = EACCES;
        return false;
    }
    return true;
}

// Opens the lock file, making it when missing. flock needs no more than a
// read-only descriptor. O_NOFOLLOW and O_NONBLOCK keep a planted link or
// pipe from being followed or from blocking. -1 with errno set on failure.
int open_lock_file(const std::string& path, mode_t mode)
{
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    for (int tries = 0; tries < 10; ++tries) {
        int fd = open(path.c_str(), flags);
        if (fd < 0 && errno == EACCES && mend_unreadable(path, mode))
            fd = open(path.c_str(), flags);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        // Made with its mode at once; mend then undoes what the umask took
        // away and gives it the settings file's group.
        fd = open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            return -1;
    }
    errno = EAGAIN;
    return -1;
}

} // namespace

writers_lock::writers_lock(writers_lock&& other) noexcept : fd(other.fd)
{
    other.fd = -1;
}

writers_lock& writers_lock::operator=(writers_lock&& other) noexcept
{
    if (this != &other) {
        if (fd >= 0)
            close(fd);
        fd = other.fd;
        other.fd = -1;
    }
    return *this;
}

writers_lock::~writers_lock()
{
    // Closing the last descriptor of the open file releases the lock.
    if (fd >= 0)
        close(fd);
}

namespace {

lock_attempt cannot_lock(lock_attempt attempt, int reason)
{
    attempt.status = lock_status::failed;
    attempt.reason = std::strerror(reason);
    attempt.message = fill(_("cannot lock %s: %s"), {attempt.lock_path, attempt.reason});
    return attempt;
}

// Something in the lock's place that no writer of the settings file made: a
// lock nobody may rely on, which its maker could hold for ever.
lock_attempt refused(lock_attempt attempt, const struct stat& found)
{
    attempt.status = lock_status::failed;
    attempt.message = fill(_("%s is not a lock of this file's writers (%s owned by %s); nothing changed"),
                           {attempt.lock_path, kind_of(found.st_mode), user_name(found.st_uid)});
    return attempt;
}

// A lock file that could not be opened (error): something put in its place
// meanwhile, or a file of somebody who may not write the settings file, is
// refused as such; a lock of one of the writers that this writer may not
// read yet (rights given on the settings file after the lock was made) says
// when that mends.
lock_attempt unopened(lock_attempt attempt, const file_rights* settings, int error)
{
    struct stat now;
    if (lstat(attempt.lock_path.c_str(), &now) != 0)
        return cannot_lock(attempt, error);
    if (!S_ISREG(now.st_mode) || (settings != nullptr && !may_write(now.st_uid, *settings)))
        return refused(attempt, now);
    attempt = cannot_lock(attempt, error);
    if (error == EACCES && settings != nullptr && now.st_uid != geteuid() && may_write(geteuid(), *settings))
        attempt.message +=
            fill(_(" (its rights follow the settings file at the next switch by %s, who owns the lock)"),
                 {user_name(now.st_uid)});
    return attempt;
}

// Opens (or makes) the lock file of the settings file, makes sure it is a
// regular file of one of the settings file's writers, and puts its mode,
// group and list right; lock.fd stays -1, and attempt says why, when it
// cannot be had.
lock_attempt open_lock(const settings_files& files, writers_lock* lock)
{
    lock_attempt attempt;
    attempt.lock_path = files.lock_path;
    if (attempt.lock_path.empty()) {
        attempt.lock_path = files.settings_path + ".lock";
        return cannot_lock(attempt, files.lock_error != 0 ? files.lock_error : ENOENT);
    }
    file_rights settings;
    const bool known = read_rights(files.settings_path, &settings);
    // Looked at before it is opened: opening a device may do something of
    // its own, and a link is nobody's lock.
    struct stat found;
    const bool there = lstat(attempt.lock_path.c_str(), &found) == 0;
    if (there && !S_ISREG(found.st_mode))
        return refused(attempt, found);
    lock->fd = open_lock_file(attempt.lock_path, known ? lock_mode(settings.st) : S_IRUSR);
    if (lock->fd < 0)
        return unopened(attempt, known ? &settings : nullptr, errno);
    // What was opened is what counts: the name may have changed hands meanwhile.
    if (fstat(lock->fd, &found) != 0)
        return cannot_lock(attempt, errno);
    // A lock file has one name: a second one would make it some other file of
    // its owner's (the settings file itself, a note), which its owner would
    // then mend into a lock and anybody who may read it could hold.
    // One who may not write the settings file, having just made the lock,
    // takes it away again rather than leave behind a lock every writer would
    // have to refuse; the write then fails with its own reason.
    if (!there && S_ISREG(found.st_mode) && found.st_uid == geteuid() && known
        && !may_write(found.st_uid, settings)) {
        unlink(attempt.lock_path.c_str());
        *lock = writers_lock();
        attempt.status = lock_status::held;
        return attempt;
    }
    if (!S_ISREG(found.st_mode) || found.st_nlink != 1 || (known && !may_write(found.st_uid, settings))) {
        *lock = writers_lock();
        return refused(attempt, found);
    }
    if (known)
        mend(lock->fd, settings);
    attempt.status = lock_status::busy;
    return attempt;
}

// One try of the lock on the open lock file: held (moved into *held), busy
// (the file stays open for the next try) or failed.
lock_attempt try_flock(writers_lock* lock, lock_attempt attempt, writers_lock* held, const switch_seam& seam)
{
    while (flock(lock->fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            attempt.status = lock_status::busy;
            return attempt;
        }
        if (errno != EINTR)
            return cannot_lock(attempt, errno);
    }
    *held = std::move(*lock);
    attempt.status = lock_status::held;
    if (seam)
        seam(switch_step::locked);
    return attempt;
}

// The lock file opened, the seam told.
lock_attempt open_lock_told(const settings_files& files, writers_lock* lock, const switch_seam& seam)
{
    lock_attempt opened = open_lock(files, lock);
    if (lock->fd >= 0 && seam)
        seam(switch_step::lock_opened);
    return opened;
}

} // namespace

lock_attempt try_lock_writers(const settings_files& files, writers_lock* held, const switch_seam& seam)
{
    writers_lock lock;
    lock_attempt attempt = open_lock_told(files, &lock, seam);
    return lock.fd < 0 ? attempt : try_flock(&lock, attempt, held, seam);
}

lock_attempt lock_writers_waiting(const settings_files& files, double wait_seconds, writers_lock* held,
                                  const std::function<void()>& waiting, const switch_seam& seam)
{
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    bool told = false;
    // The lock file stays open while this process waits on it.
    writers_lock lock;
    const lock_attempt opened = open_lock_told(files, &lock, seam);
    if (lock.fd < 0)
        return opened;
    for (;;) {
        lock_attempt attempt = try_flock(&lock, opened, held, seam);
        const double waited = std::chrono::duration<double>(clock::now() - start).count();
        if (attempt.status != lock_status::busy || waited >= wait_seconds)
            return attempt;
        if (!told && waited >= 1.0) {
            told = true;
            waiting();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
