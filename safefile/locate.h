// Finding the file a name stands for the way the kernel does, so that its
// rules for links (fs.protected_symlinks) hold for the writers as they do for
// a shell's redirection: the kernel follows every link, and the real file and
// its directory are learned from what it opened, not from a walk by name.
#pragma once

#include <sys/stat.h>

#include <string>

#include "safefile/safefile.h"

// An open descriptor, closed when the holder goes.
struct fd_holder {
    int fd = -1;
    fd_holder() = default;
    explicit fd_holder(int opened) : fd(opened) {}
    ~fd_holder();
    fd_holder(const fd_holder&) = delete;
    fd_holder& operator=(const fd_holder&) = delete;
    // Hands the descriptor over; the holder then closes nothing.
    int release();
    void reset(int opened);
};

struct located {
    int descriptor = -1; // a name of one of the process's descriptors: that descriptor
    fd_holder file;      // the existing target, opened only for its path (O_PATH); -1 when missing
    struct stat st {};   // the existing target's status
    fd_holder dir;       // the directory holding the target's name; -1 for a target that has
                         // none (a pipe behind another process's descriptor link)
    std::string name;    // the target's name in dir
    std::string path;    // the target's real path, where it has one
    // The name walked by its links as the kernel walks it, each time it is
    // located: without /proc, the real name of what the kernel opened, once
    // it is seen to lead there; walk_error tells why the walk failed (0: it
    // did not).
    std::string walked;
    int walk_error = 0;
};

// Locates path. A name of one of the process's descriptors (/dev/stdout,
// /dev/fd/N and every spelling and link of them) is recognised before
// anything is opened. Otherwise the kernel opens the target, following its
// links; a target that does not exist yet is located by its directory, and a
// dangling link at the end by the name it gives, each link followed only
// where the kernel would follow it. False with errno set (EACCES where the
// kernel refuses a link). A regular file whose name has gone (its last link
// removed, or another file renamed over it) between the open and the look
// at it is never taken for the target: the name is located again a few
// times, then ENOENT or EAGAIN. seam is called after each open of the name.
bool locate(const std::string& path, located& out, const safe_seam& seam = {});

// The real name of the place path names, where its last part is a regular
// file's own name (no link): its directory as the kernel reaches it, and that
// part. For a name that other files keep being renamed over, whichever file
// holds it at the moment: the place is the same. False with errno set.
bool locate_place(const std::string& path, std::string& real);

// The name under /proc through which the kernel reaches the open file fd
// itself, whatever names it has.
std::string fd_name(int fd);

// A name of the located existing target for calls that take names: its name
// under /proc, or its real name where there is no /proc.
std::string target_name(const located& at);

// Opens the located existing target anew with flags, by its name in its
// directory and with O_CREAT, as a shell's redirection opens it, so that the
// kernel applies its rules for existing files in sticky directories; the file
// opened must be the one located (EAGAIN otherwise: the name changed hands,
// and a file this open made meanwhile is removed again). A target with no
// name (a pipe behind another process's descriptor) is opened through its
// descriptor.
int reopen(const located& at, int flags);
