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

#include <string>

// How the new contents reach the target.
enum class safe_mode {
    replace,    // a new file renamed over the target
    in_place,   // the target itself, written again where it stands
    descriptor, // an already open descriptor (/dev/stdout, /dev/fd/N), written where it stands
};

struct safe_file {
    int fd = -1; // where the new contents are written
    safe_mode mode = safe_mode::in_place;
    int dir_fd = -1;     // the target's directory, for a replacement
    std::string name;    // the target's name in that directory
    std::string staging; // a named staging file's name; empty for a nameless one
    int target_fd = -1;  // in place: the target, which the commit fills from fd
};

// Prepares to write path. Symbolic links are followed to the file they end
// at, which is replaced while the links stay; a name that reaches one of the
// process's descriptors (/dev/stdout, /dev/fd/N, however spelled) is written
// through that descriptor. A target the process may not write is refused
// (EACCES), as opening it would be. The new file keeps the target's group,
// permission bits and access control list, and its owner where the process
// may give it (else the owner becomes the process's). The target is written
// in place where no new file can be made in the directory, where the group or
// access control list could not be kept, where the directory is sticky and
// the target another user's, or where the target is no regular file. False
// with errno set when nothing could be opened.
bool safe_open(const std::string& path, safe_file& out);

// Finishes the write: the new file reaches the disk and takes the target's
// name, or the target is written in place. False with errno set, the target
// as it was, when that fails (in place: unless the disk failed during the
// copy itself). Releases everything in either case.
bool safe_commit(safe_file& out);

// Drops the new contents after a failed write and releases everything.
void safe_discard(safe_file& out);

// Follows symbolic links from path, component by component, to the file they
// end at, which need not exist; "." and ".." are resolved on the way. False
// with errno set on a loop or an unreadable link.
bool resolve_links(std::string path, std::string& target);

// The directory part of path ("." when it has none) and its last part.
std::string directory_of(const std::string& path);
std::string base_of(const std::string& path);
