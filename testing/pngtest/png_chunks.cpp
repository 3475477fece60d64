// Takes a PNG file apart without libpng.
#include "pngtest/png_chunks.h"

#include <stdexcept>
#include <zlib.h>

namespace {

// Reads PNG bytes chunk by chunk, using zlib only for inflating and checksums. parse_png walks the
// chunks, takes the header fields from IHDR, joins the IDAT contents and inflates them once the
// walk is done. unfiltered_pixels then strips the filter bytes from that result, while
// damage_image_data works on the raw file bytes and returns a changed copy.
uint32_t be32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; i++)
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

std::vector<unsigned char> inflate_all(const std::string& zlib)
{
    std::vector<unsigned char> out;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        throw std::runtime_error("inflateInit failed");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zlib.data()));
    stream.avail_in = uInt(zlib.size());
    int result = Z_OK;
    // Cut-off input ends the loop too: once inflate can make no progress it returns Z_BUF_ERROR,
    // which the check for Z_STREAM_END turns into an exception.
    while (result == Z_OK) {
        unsigned char buffer[65536];
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        // Only the part of the buffer that this call filled is kept.
        out.insert(out.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
    }
    size_t left = stream.avail_in;
    inflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("image data does not inflate");
    // A final block before the end would stop inflate early.
    if (left != 0)
        throw std::runtime_error("image data goes on after the zlib stream's end");
    return out;
}

void read_header(const std::string& data, png_file& file)
{
    if (data.size() != 13)
        throw std::runtime_error("IHDR of wrong length");
    file.width = be32(data, 0);
    file.height = be32(data, 4);
    file.bit_depth = static_cast<unsigned char>(data[8]);
    file.color_type = static_cast<unsigned char>(data[9]);
    // Bytes 10 and 11, the compression and filter methods, are not looked at.
    file.interlace = static_cast<unsigned char>(data[12]);
}

} // namespace

png_file parse_png(const std::string& bytes)
{
    if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) != 0)
        throw std::runtime_error("no PNG signature");
    png_file file;
    size_t at = 8;
    while (at < bytes.size()) {
        uint32_t length = be32(bytes, at);
        // The 12 bytes are the length, type and CRC fields. An IHDR of 13 data bytes needs 25,
        // which moves at from 8 to 33. Widening to size_t keeps a huge length from wrapping round,
        // and at never passes the end, so the subtraction cannot either.
        if (bytes.size() - at < size_t(length) + 12)
            throw std::runtime_error("chunk runs past the end");
        std::string type = bytes.substr(at + 4, 4);
        std::string data = bytes.substr(at + 8, length);
        // The CRC covers the type and the data but not the length field, hence the start at + 4
        // and the size length + 4.
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + at + 4), length + 4);
        if (crc != be32(bytes, at + 8 + length))
            throw std::runtime_error("bad CRC in " + type);
        file.chunks.push_back(type);
        // One zlib stream may be split over several IDAT chunks at any byte, so they are joined
        // before inflating.
        if (type == "IHDR")
            read_header(data, file);
        else if (type == "IDAT")
            file.zlib += data;
        at += size_t(length) + 12;
    }
    file.scanlines = inflate_all(file.zlib);
    return file;
}

std::vector<unsigned char> unfiltered_pixels(const png_file& file)
{
    // Every color type but 6 counts as three channels here; the size check below turns away grey
    // and palette images, whose rows are shorter.
    size_t channels = file.color_type == 6 ? 4 : 3;
    size_t row_bytes = size_t(file.width) * channels;
    // Each row has one filter byte in front: a 2 x 2 RGB image needs (6 + 1) * 2 = 14 bytes.
    if (file.bit_depth != 8 || file.interlace != 0 || file.scanlines.size() != (row_bytes + 1) * file.height)
        throw std::runtime_error("not an 8-bit non-interlaced RGB or RGBA image");
    std::vector<unsigned char> pixels;
    for (size_t y = 0; y < file.height; y++) {
        auto row = file.scanlines.begin() + y * (row_bytes + 1);
        if (*row != 0)
            throw std::runtime_error("row " + std::to_string(y) + " is filtered");
        pixels.insert(pixels.end(), row + 1, row + 1 + row_bytes);
    }
    return pixels;
}

std::string damage_image_data(const std::string& bytes, size_t offset, unsigned char mask)
{
    size_t at = bytes.find("IDAT");
    if (at == std::string::npos || at < 4)
        throw std::runtime_error("no IDAT chunk");
    // at points to the chunk's type, so the length lies 4 bytes before it and the data starts 4
    // bytes after it.
    uint32_t length = be32(bytes, at - 4);
    if (offset >= length)
        throw std::runtime_error("offset past the IDAT chunk");
    std::string damaged = bytes;
    damaged[at + 4 + offset] = static_cast<char>(damaged[at + 4 + offset] ^ mask);
    // The sum is taken after the change, over type and data, and stored with its highest byte
    // first.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(damaged.data() + at), length + 4);
    for (int i = 0; i < 4; i++)
        damaged[at + 4 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
    return damaged;
}
