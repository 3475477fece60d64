// The status of a replacement: owner and group first (a change of owner
// clears set-id bits), then the permission bits, then the access control
// list, which sets the group bits again from its mask.
#include "target_status.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

constexpr char acl_name[] = "system.posix_acl_access";

mode_t current_umask()
{
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// The target's access control list in acl (empty when it has none). False
// when it cannot be read.
bool read_acl(const std::string& path, std::vector<char>& acl)
{
    for (;;) {
        ssize_t size = getxattr(path.c_str(), acl_name, nullptr, 0);
        if (size < 0)
            break;
        acl.resize(static_cast<std::size_t>(size));
        ssize_t got = getxattr(path.c_str(), acl_name, acl.data(), acl.size());
        if (got >= 0) {
            acl.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE)
            break;
    }
    acl.clear();
    return errno == ENODATA || errno == ENOTSUP;
}

// The list, or none: a list the directory's default one gave the new file
// goes, so that it does not grant what the target did not.
bool give_acl(int fd, const std::vector<char>& acl)
{
    if (!acl.empty())
        return fsetxattr(fd, acl_name, acl.data(), acl.size(), 0) == 0;
    return fremovexattr(fd, acl_name) == 0 || errno == ENODATA || errno == ENOTSUP;
}

// The old owner and group, or the group alone; false when even the group
// cannot be given.
bool give_owner(int fd, const struct stat& now, const struct stat& target, bool& owner_kept)
{
    owner_kept = now.st_uid == target.st_uid;
    if (owner_kept && now.st_gid == target.st_gid)
        return true;
    if (fchown(fd, target.st_uid, target.st_gid) == 0) {
        owner_kept = true;
        return true;
    }
    if (errno != EPERM)
        return false;
    owner_kept = false;
    return now.st_gid == target.st_gid || fchown(fd, static_cast<uid_t>(-1), target.st_gid) == 0;
}

} // namespace

status_kept take_target_status(int fd, const std::string& path, const struct stat* target)
{
    if (target == nullptr)
        return fchmod(fd, 0666 & ~current_umask()) == 0 ? status_kept::all : status_kept::failed;
    struct stat now;
    if (fstat(fd, &now) != 0)
        return status_kept::failed;
    bool owner_kept;
    if (!give_owner(fd, now, *target, owner_kept))
        return errno == EPERM ? status_kept::not_group : status_kept::failed;
    mode_t mode = target->st_mode & 07777;
    if (!owner_kept)
        mode &= ~static_cast<mode_t>(S_ISUID);
    if (fchmod(fd, mode) != 0)
        return status_kept::failed;
    std::vector<char> acl;
    if (!read_acl(path, acl) || !give_acl(fd, acl))
        return status_kept::not_group;
    return status_kept::all;
}
