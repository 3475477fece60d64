// A file's identity, size and modification time, from one stat.
#include "follow/stamp.h"

#include <sys/stat.h>

file_stamp stamp_of(const std::string& path)
{
    struct stat st;
    file_stamp now;
    // On failure the defaults stay: size -1 matches no real file, so a removal and a return both
    // change the stamp.
    if (::stat(path.c_str(), &st) == 0) {
        now.device = st.st_dev;
        now.inode = st.st_ino;
        now.size = st.st_size;
        now.modified = st.st_mtim;
    }
    return now;
}

bool same_stamp(const file_stamp& a, const file_stamp& b)
{
    // Two failed looks compare equal, so a file that stays missing is told of once.
    return a.device == b.device && a.inode == b.inode && a.size == b.size
           && a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}
