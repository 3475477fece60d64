// The line helpers: the cutting ones of the settings file's format, and the
// heap copy of a piece that must outlive its line.
#pragma once

#include "configfile/lines.h"

// A heap copy of the string that lives until the process ends; throws
// memory_exhausted ("Out of Memory") when there is no memory for it.
char* NewString(const char* text);
