// Turns a fuzz input into the PNG file handed to ReadPNG. libpng refuses a
// chunk whose CRC does not match, so almost every mutation of a chunk would
// stop at the CRC check; the CRCs are therefore written afresh, which lets
// the fuzzer change headers, palettes and image data freely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The input with the CRC of every whole chunk after the 8-byte signature
// recomputed; a cut-off last chunk is left as it is.
std::string with_chunk_crcs(const uint8_t* data, size_t size);

// True when the header declares an image above 2^24 pixels that the tools
// would still accept (up to 2^30): its pixel block of up to 4 GiB takes
// seconds per execution under AddressSanitizer, and reading it takes the same
// path as a smaller image's. Images above the tools' cap are refused before
// any allocation and are fuzzed.
bool declares_slow_size(const std::string& png);
