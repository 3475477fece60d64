// libpng's warnings while a file is read, less those about chunks that never
// reach the tools' output.
#pragma once

#include <png.h>

// Whether message is a warning about an ancillary chunk other than tRNS,
// such as "iCCP: known incorrect sRGB profile": libpng names the chunk it
// was reading, and the first letter of an ancillary chunk's name is lower
// case. tRNS becomes the alpha channel; every other such chunk is dropped.
bool warning_about_dropped_chunk(const char* message);

// The reader's warning function: "libpng warning: MESSAGE" on standard
// error, as libpng prints it, unless the chunk it is about is dropped.
void print_read_warning(png_structp png, png_const_charp message);
