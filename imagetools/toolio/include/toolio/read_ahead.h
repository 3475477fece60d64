// Decoding a source on a thread of its own while the caller works on the
// rows already decoded, so that the two overlap on two processors.
#pragma once

#include <cstdint>
#include <functional>

#include "toolio/tool_files.h"

// Hands every row of the opened, not interlaced source to take, in order and
// in batches (count rows of the format's row bytes), on the calling thread,
// while a second thread decodes the next ones; then reads the source's end.
// False, the reason printed, when the source is bad or memory runs out; then
// take may have had some rows but not all. With one thread (LC_THREADS=1),
// or rows that fit in one batch, decoding and taking alternate on the
// calling thread.
bool read_rows_ahead(png_source& source,
                     const std::function<void(const unsigned char* rows, uint32_t count)>& take);
