// What the file system holding a file can tell: whether its changes are
// heard of, and where a symbolic link leads.
#include <limits.h>
#include <stdlib.h>
#include <sys/vfs.h>

#include <string>

#include "follow/follower.h"
#include "safefile/safefile.h"

namespace {

// statfs's f_type of the file systems whose changes come from elsewhere.
constexpr unsigned long REMOTE_TYPES[] = {
    0x6969,     // NFS
    0x517B,     // SMB
    0xFF534D42, // CIFS
    0xFE534D42, // SMB2
    0x65735546, // FUSE
    0x73757245, // Coda
    0x5346414F, // AFS
    0x6B414653, // kAFS
    0x01021997, // 9P
    0x00C36400, // Ceph
    0x564C,     // NCP
    0x01161970, // GFS2
    0x7461636F, // OCFS2
};

} // namespace

bool needs_polling(const std::string& path)
{
    struct statfs fs;
    if (statfs(directory_of(path).c_str(), &fs) != 0)
        return true;
    for (unsigned long type : REMOTE_TYPES) {
        if (static_cast<unsigned long>(fs.f_type) == type)
            return true;
    }
    return false;
}

std::string resolved_path(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}
