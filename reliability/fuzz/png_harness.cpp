// Reading PNG bytes from memory and the write-then-read check of the writer.
#include "png_harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

#include "fuzz_check.h"
#include "pngio/png_write.h"

namespace {

// fmemopen refuses an empty buffer; an empty file reads the same.
std::FILE* open_bytes(const uint8_t* data, size_t size)
{
    if (size == 0)
        return std::fopen("/dev/null", "rb");
    // The "rb" mode only reads, so casting away const never leads to a write. The stream works on
    // data itself, which must stay alive until the file is closed.
    return fmemopen(const_cast<uint8_t*>(data), size, "rb");
}

// Reads the same bytes row by row; they must give image's rows.
void check_rows(const uint8_t* data, size_t size, const png_read_options& options, const pixel_image& image)
{
    std::FILE* file = open_bytes(data, size);
    FUZZ_CHECK(file != nullptr);
    png_read_stream stream;
    image_format format;
    // The whole read has already accepted these bytes with the same options, so a refusal here
    // means the two ways of reading disagree.
    FUZZ_CHECK(png_open_read(file, options, stream, format).ok());
    if (!png_read_interlaced(stream)) {
        std::vector<unsigned char> row(image.row_bytes);
        for (uint32_t y = 0; y < format.height; y++) {
            FUZZ_CHECK(png_read_rows(stream, row.data(), 1).ok());
            FUZZ_CHECK(std::memcmp(row.data(), image_row(image, y), image.row_bytes) == 0);
        }
        FUZZ_CHECK(png_close_read(stream).ok());
    }
    std::fclose(file);
}

} // namespace

uint32_t be32(const char* at)
{
    // Plain char may be signed, and a byte of 0x80 or above would then spread ones over the higher
    // bytes. The bytes 00 00 01 02 give 258.
    auto b = reinterpret_cast<const unsigned char*>(at);
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

std::vector<unsigned char> png_scanlines(const char* file, size_t size, size_t expected)
{
    std::string zlib;
    // Starts after the 8-byte signature. The 12 bytes are a chunk's length, type and CRC, so the
    // subtraction below cannot wrap.
    for (size_t at = 8; at + 12 <= size;) {
        const size_t length = be32(file + at);
        FUZZ_CHECK(length <= size - at - 12);
        if (std::memcmp(file + at + 4, "IDAT", 4) == 0)
            zlib.append(file + at + 8, length);
        at += 12 + length;
    }
    // The spare byte exposes a stream that is too long: with 100 bytes expected, one of 101
    // inflates but fails the size check, and a longer one already fails in uncompress.
    std::vector<unsigned char> out(expected + 1);
    uLongf out_size = uLongf(out.size());
    const int result =
        uncompress(out.data(), &out_size, reinterpret_cast<const Bytef*>(zlib.data()), uLong(zlib.size()));
    FUZZ_CHECK(result == Z_OK);
    FUZZ_CHECK(out_size == expected);
    out.resize(expected);
    return out;
}

bool read_png_bytes(const uint8_t* data, size_t size, const png_read_options& options, pixel_image& image)
{
    std::FILE* file = open_bytes(data, size);
    FUZZ_CHECK(file != nullptr);
    png_status status = read_png(file, options, image);
    std::fclose(file);
    if (!status.ok()) {
        FUZZ_CHECK(!image.pixels);
        return false;
    }
    FUZZ_CHECK(image.pixels != nullptr);
    FUZZ_CHECK(image.format.bit_depth == 8);
    FUZZ_CHECK(image.format.color_type == 2 || image.format.color_type == 6);
    check_rows(data, size, options, image);
    return true;
}

void check_png_roundtrip(const pixel_image& image)
{
    char* file_bytes = nullptr;
    size_t file_size = 0;
    std::FILE* out = open_memstream(&file_bytes, &file_size);
    FUZZ_CHECK(out != nullptr);
    // Segments of a few KiB at most, their size moving with the image's, so
    // that even the fuzzer's small images are split on several threads, with
    // rows ending before, on and after segment boundaries.
    size_t scanlines = (image.row_bytes + 1) * image.format.height;
    // The second term runs from 1 to 4096; the first takes over for large images. With width 10,
    // height 10 and row_bytes 30, scanlines is 310, one filter byte per row included: 310 / 64 is
    // 4, 1 + 80 % 4096 is 81, so the size is 81.
    deflate_plan plan{
        3, std::max(scanlines / 64, 1 + (size_t(image.format.width) * 7 + image.format.height) % 4096)};
    png_status written = write_png(out, image, plan);
    // open_memstream settles file_bytes and file_size only on a flush or close, so this must come
    // before either is used.
    std::fclose(out);
    FUZZ_CHECK(written.ok());
    png_scanlines(file_bytes, file_size, scanlines);

    pixel_image back;
    bool read = read_png_bytes(reinterpret_cast<const uint8_t*>(file_bytes), file_size, {}, back);
    std::free(file_bytes);
    FUZZ_CHECK(read);
    // Size and colour type come first because the byte count of the memcmp is taken from image
    // alone.
    FUZZ_CHECK(back.format.width == image.format.width && back.format.height == image.format.height);
    FUZZ_CHECK(back.format.color_type == image.format.color_type);
    FUZZ_CHECK(std::memcmp(back.pixels.get(), image.pixels.get(), image.row_bytes * image.format.height)
               == 0);
}
