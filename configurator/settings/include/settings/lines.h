// The heap copy of a piece that must outlive its line; the helpers that cut
// lines are the format's own, in configfile/lines.h.
#pragma once

// A heap copy of the string that lives until the process ends; throws
// memory_exhausted ("Out of Memory") when there is no memory for it.
char* NewString(const char* text);
