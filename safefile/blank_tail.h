// The blank tail a write in place leaves after a shorter text instead of
// cutting the file, and the note on the file that vouches for it. The tail
// is line feeds only: a text made from the file keeps its empty lines, so
// the tail comes back at the end of the next text, where the note tells it
// from the user's own empty lines and the next write drops it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

// The length of the blank tail the note on fd (whose status is st) vouches
// for: 0 where there is no note, or where the file has changed since the
// note (another size, time of last write or inode). fd need not be readable.
off_t noted_blank_tail(int fd, const struct stat& st);

// How much of a new text of length bytes at fd is the noted tail carried
// over from the old file: noted where the text ends with that many line
// feeds, else 0.
off_t carried_blank_tail(int fd, off_t length, off_t noted);

// Notes on fd that its last length bytes are a blank tail. False with errno
// set where the file system keeps no notes or refuses this one.
bool note_blank_tail(int fd, off_t length);

// Removes a note from fd, if it has one.
void drop_blank_tail_note(int fd);
