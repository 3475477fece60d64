// Safe replacement of a file: the new contents go to a file with no name in
// the target's directory, reach the disk, and only then take the target's
// name, so a crash, a kill or a full disk leaves the old file or the new one.
// Where no new file can stand for the target, the target is written in place
// at the commit, after its new length has been reserved.
//
//   safe_file out;
//   if (!safe_open(path, out)) ...report errno...
//   ...write the new contents to out.fd...
//   if (!safe_commit(out)) ...report errno...   (safe_discard on a failed write)
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>

// How the new contents reach the target.
enum class safe_mode {
    replace,    // a new file renamed over the target
    in_place,   // the target itself, written again where it stands
    descriptor, // an already open descriptor (/dev/stdout, /dev/fd/N), written where it stands
};

// How a file written in place reads between the write of a shorter text and
// the cut to its new length.
enum class shorter_end {
    old_bytes, // the old contents' last bytes (images, which no one reads meanwhile)
    blanks,    // blanks and line feeds, which a reader of a text format passes over
};

// Which file a name led to: its device and inode.
struct file_id {
    dev_t dev = 0;
    ino_t ino = 0;
    bool known = false; // false: no file in particular
};

// Whether two looks at files (stat's) are of one file: its device and inode.
bool same_file(const struct stat& a, const struct stat& b);

// Whether the names a and b lead to one file, links followed; false where
// either cannot be looked at.
bool same_file(const std::string& a, const std::string& b);

// The moments of a write at which another writer may get in, for a seam
// that lets a test run that writer there on purpose.
enum class safe_step {
    name_opened,    // the kernel has opened the target's name, before anything is learned of it
    staged,         // the new contents are in their file, before the commit
    before_replace, // the new file is about to take the target's name (or the target to be written)
};
using safe_seam = std::function<void(safe_step)>;

// What safe_open is asked for besides the path.
struct safe_request {
    shorter_end end = shorter_end::old_bytes;
    // The file that must be the one replaced (the one a text was read from);
    // where the name leads elsewhere, at the open or at the commit, nothing is
    // written and the safe_file's changed is set.
    file_id expected;
    safe_seam seam; // called at each step; empty outside tests
};

struct safe_file {
    int fd = -1; // where the new contents are written
    safe_mode mode = safe_mode::in_place;
    int dir_fd = -1;     // the target's directory, for a replacement
    std::string name;    // the target's name in that directory
    std::string staging; // a named staging file's name; empty for a nameless one
    int target_fd = -1;  // in place: the target, which the commit fills from fd
    shorter_end end = shorter_end::old_bytes;
    file_id expected;     // the file to be replaced, where one is expected
    file_id target;       // the existing target located, if any
    safe_seam seam;       // as the request gave it
    bool changed = false; // the last failure: the name led to another file than expected
};

// Prepares to write path. The kernel follows symbolic links, so that its
// rules for them hold (fs.protected_symlinks: a link another user put in a
// sticky world-writable directory is refused with EACCES, as a shell's
// redirection is); the file they end at is replaced while the links stay. A
// name that reaches one of the process's descriptors (/dev/stdout,
// /dev/fd/N, however spelled) is written through that descriptor. A target
// the process may not write is refused (EACCES), as opening it would be. The
// new file keeps the target's group, permission bits and access control
// list, and its owner where the process may give it (else the owner becomes
// the process's). The target is written in place where no new file can be
// made in the directory, where the group or access control list could not be
// kept, where the directory is sticky and the target another user's, or
// where the target is no regular file; end says how a shorter text written
// in place reads until the file is cut. An existing target is first opened
// by its name in its directory, as a shell's redirection opens it, so that
// the kernel's rules for other users' files and FIFOs in sticky directories
// (fs.protected_regular, fs.protected_fifos) refuse what they would refuse
// there (EACCES); a name that leads to another file meanwhile is located
// again. False with errno set when nothing could be opened.
bool safe_open(const std::string& path, safe_file& out, shorter_end end = shorter_end::old_bytes);
bool safe_open(const std::string& path, safe_file& out, const safe_request& request);

// Finishes the write: the new file reaches the disk and takes the target's
// name, or the target is written in place. Where a file was expected, the
// new file is exchanged with the one at the name, which must be that file;
// if it is not, the two are exchanged back, nothing is changed, and changed
// is set. False with errno set, the target
// as it was, when that fails (in place: unless the disk failed during the
// copy itself). Releases everything in either case.
bool safe_commit(safe_file& out);

// Drops the new contents after a failed write and releases everything.
void safe_discard(safe_file& out);

// The real name of the file path ends at, which need not exist, found as
// safe_open finds it: the kernel follows the links. False with errno set
// where it refuses a link, on a loop, or where no name leads to the file (a
// pipe, a file whose every name is gone). seam is called once the name is
// opened.
bool resolve_links(std::string path, std::string& target, const safe_seam& seam = {});

// Puts text under path's last name as a new file of the process's own, with
// the usual permission bits of a new file: it is written whole in a file of
// its own beside the name, which then takes the name by a rename. Whatever
// had the name, a link included, is replaced, never written through; in a
// sticky directory another user's file there is not (EPERM). Works without
// /proc. False with errno set, the name then as it was.
bool safe_put_new(const std::string& path, const std::string& text);

// The directory part of path ("." when it has none) and its last part.
std::string directory_of(const std::string& path);
std::string base_of(const std::string& path);
