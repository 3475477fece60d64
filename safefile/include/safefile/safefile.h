// Safe replacement of a file: the new contents go to a file with no name in
// the target's directory, reach the disk, and only then take the target's
// name, so a crash, a kill or a full disk leaves the old file or the new one.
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
    in_place,   // the target itself, emptied and written again
    descriptor, // an already open descriptor (/dev/stdout, /dev/fd/N), written where it stands
};

struct safe_file {
    int fd = -1; // where the new contents are written
    safe_mode mode = safe_mode::in_place;
    int dir_fd = -1;     // the target's directory, for a replacement
    std::string name;    // the target's name in that directory
    std::string staging; // a named staging file's name; empty for a nameless one
};

// Prepares to write path. Symbolic links are followed to the file they end
// at, which is replaced while the links stay. A target the process may not
// write is refused (EACCES), as opening it would be. The new file keeps the
// target's permission bits, owner and group; where no new file can be made in
// the directory, where the owner or group could not be kept, or where the
// target is no regular file, the target is written in place instead. False
// with errno set when nothing could be opened.
bool safe_open(const std::string& path, safe_file& out);

// Finishes the write: the new file reaches the disk and takes the target's
// name. False with errno set, the target as it was (unless written in place),
// when that fails. Releases everything in either case.
bool safe_commit(safe_file& out);

// Drops the new contents after a failed write and releases everything.
void safe_discard(safe_file& out);

// Follows symbolic links from path to the file they end at, which need not
// exist. False with errno set on a loop or an unreadable link.
bool resolve_links(std::string path, std::string& target);

// The directory part of path ("." when it has none) and its last part.
std::string directory_of(const std::string& path);
std::string base_of(const std::string& path);
