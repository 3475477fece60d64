// The line helpers: the cutting ones of the settings file's format, and the
// heap copy of a piece that must outlive its line.
#pragma once

#include "configfile/lines.h"

// A heap copy of the string that lives until the process ends; on memory
// exhaustion the process ends with "Out of Memory".
char* NewString(const char* text);
