// CRC repair and the size filter for the image fuzz targets.
#include "png_input.h"

#include <zlib.h>

namespace {

constexpr size_t signature_size = 8;

uint32_t read_be32(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16
           | uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

void write_be32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        bytes[at + i] = char(value >> (24 - 8 * i));
}

} // namespace

std::string with_chunk_crcs(const uint8_t* data, size_t size)
{
    std::string png(reinterpret_cast<const char*>(data), size);
    size_t at = signature_size;
    // A chunk: length, type, data, CRC of type and data.
    while (at + 12 <= png.size()) {
        size_t length = read_be32(png, at);
        // Compared with what is left, not by adding to at, so a huge length cannot wrap; the loop
        // condition keeps the subtraction from going below zero.
        if (length > png.size() - at - 12)
            break;
        auto typed = reinterpret_cast<const Bytef*>(png.data() + at + 4);
        // An empty chunk at 8 has its CRC taken over bytes 12 to 15 and stored at 16.
        write_be32(png, at + 8 + length, uint32_t(crc32(0, typed, uInt(length + 4))));
        at += 12 + length;
    }
    return png;
}

bool declares_slow_size(const std::string& png)
{
    if (png.size() < 24 || png.compare(12, 4, "IHDR") != 0)
        return false;
    // Widened before multiplying: 65536 by 65536 would be 0 in 32 bits. 4096 by 4096 is exactly
    // 2^24 and still runs.
    uint64_t pixels = uint64_t(read_be32(png, 16)) * read_be32(png, 20);
    return pixels > (uint64_t(1) << 24) && pixels <= (uint64_t(1) << 30);
}
