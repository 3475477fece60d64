// Takes a PNG file apart without libpng: its chunks, its header and its
// inflated image data, to check exactly what a writer produced.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct png_file {
    std::vector<std::string> chunks; // chunk types in file order
    uint32_t width = 0;
    uint32_t height = 0;
    int bit_depth = 0;
    int color_type = 0;
    int interlace = 0;
    std::string zlib;                     // the IDAT contents joined
    std::vector<unsigned char> scanlines; // inflated: a filter byte, then the row
};

// Parses the bytes of a PNG file, checking signature, lengths and CRCs, and
// that the IDAT contents are exactly one zlib stream with a right Adler-32;
// throws std::runtime_error on anything malformed.
png_file parse_png(const std::string& bytes);

// The pixel bytes of an 8-bit, non-interlaced RGB or RGBA file whose rows
// are all stored unfiltered; throws std::runtime_error if one is filtered.
std::vector<unsigned char> unfiltered_pixels(const png_file& file);

// bytes with byte offset of the first IDAT chunk's data xor mask, and that
// chunk's CRC made right again: damage that only inflating can find.
std::string damage_image_data(const std::string& bytes, size_t offset, unsigned char mask);
