// The plain reader: a walk over the chunks as they are read, a whole-buffer
// inflate, and the rows unfiltered in place.
#include "pngio/plain_read.h"
#include "pngio/image_size.h"
#include "pngio/row_filters.h"

#include <cstring>
#include <libdeflate.h>
#include <new>
#include <sys/stat.h>

namespace {

constexpr unsigned char signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
// Ancillary chunks larger than this are left to libpng, which may refuse them.
constexpr uint32_t largest_ancillary = 1 << 20;

uint32_t big_endian(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

bool grow(byte_block& block, size_t more)
{
    size_t need;
    if (__builtin_add_overflow(block.size, more, &need))
        return false;
    if (need <= block.capacity)
        return true;
    size_t capacity = block.capacity < need / 2 ? need : 2 * block.capacity;
    capacity = capacity < 4096 ? 4096 : capacity;
    // The first block of a file's image data is most often its last.
    void* grown = block.data ? realloc(block.data.get(), capacity) : allocate_large(capacity);
    if (!grown)
        return false;
    (void)block.data.release();
    block.data.reset(static_cast<unsigned char*>(grown));
    block.capacity = capacity;
    return true;
}

// The walk over one file: reads append to a block and are noted in order.
struct chunk_walk {
    FILE* file;
    plain_png& plain;
    size_t file_bytes; // of a regular file, else 0

    // Reads up to size bytes onto the end of image data or framing; true
    // when all came. Where they went is noted whatever came.
    bool take(bool image_data, size_t size)
    {
        byte_block& block = image_data ? plain.image_data : plain.framing;
        if (!grow(block, size))
            return false;
        size_t got = fread(block.data.get() + block.size, 1, size, file);
        if (got > 0) {
            try {
                plain.spans.push_back({image_data, block.size, got});
            } catch (const std::bad_alloc&) {
                return false; // the bytes are lost to libpng: no worse than no memory
            }
            block.size += got;
        }
        return got == size;
    }

    const unsigned char* framing_at(size_t back) const
    {
        return plain.framing.data.get() + plain.framing.size - back;
    }
};

// The header of a plain image, or false.
bool plain_header(const unsigned char* data, image_format& format)
{
    uint32_t width = big_endian(data), height = big_endian(data + 4);
    const int depth = data[8], type = data[9];
    const bool other = data[10] != 0 || data[11] != 0 || data[12] != 0; // compression, filter, interlace
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu || depth != 8
        || (type != 2 && type != 6) || other || uint64_t(width) * height > max_image_pixels)
        return false;
    format = image_format{width, height, 8, type};
    size_t bytes;
    return plain_scanline_bytes(format, bytes);
}

// The longest IDAT chunk libpng reads without its warning "IDAT: chunk data
// is too large": the scanlines of the image with a filter byte a row, plus
// 6 bytes and 5 for every row (of at most 32566 bytes), but never below its
// limit of 8000000 bytes for any chunk. A longer one goes to libpng, so
// that the warning is its own.
size_t libpng_idat_limit(const image_format& f)
{
    const size_t most = 0x7fffffff;
    size_t row_factor = size_t(f.width) * size_t(channels_of(f.color_type)) + 1;
    size_t limit = f.height > UINT32_MAX / row_factor ? most : size_t(f.height) * row_factor;
    row_factor = row_factor > 32566 ? 32566 : row_factor;
    limit += 6 + 5 * (limit / row_factor + 1);
    limit = limit < most ? limit : most;
    return limit > 8000000 ? limit : 8000000;
}

bool letters(const unsigned char* type)
{
    for (int i = 0; i < 4; i++)
        if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z')))
            return false;
    return true;
}

// Reads the chunks after the signature; true at a sound IEND after the
// image data.
bool walk_chunks(chunk_walk& walk)
{
    plain_png& p = walk.plain;
    size_t most_image_data = 0;
    bool header = false, in_image_data = false, after_image_data = false;
    for (;;) {
        if (!walk.take(false, 8))
            return false;
        const uint32_t length = big_endian(walk.framing_at(8));
        unsigned char type[4];
        memcpy(type, walk.framing_at(4), 4);
        if (length > 0x7fffffffu || !letters(type))
            return false;
        const bool is_header = memcmp(type, "IHDR", 4) == 0, is_data = memcmp(type, "IDAT", 4) == 0;
        const bool is_end = memcmp(type, "IEND", 4) == 0;
        if (header == is_header || (after_image_data && is_data)
            || (is_end && (!in_image_data && !after_image_data)))
            return false;
        if (!is_header && !is_data && !is_end && ((type[0] & 0x20) == 0 || memcmp(type, "tRNS", 4) == 0))
            return false; // PLTE, tRNS and unknown critical chunks change or stop the read
        if (is_data && (p.image_data.size + length > most_image_data || length > libpng_idat_limit(p.format)))
            return false;
        if (!is_data && length > largest_ancillary)
            return false;
        uint32_t crc = libdeflate_crc32(0, type, 4);
        if (is_data) {
            if (!walk.take(true, length))
                return false;
            crc = libdeflate_crc32(crc, p.image_data.data.get() + p.image_data.size - length, length);
            in_image_data = true;
        } else {
            if (!walk.take(false, length))
                return false;
            crc = libdeflate_crc32(crc, walk.framing_at(length), length);
            if (in_image_data) {
                in_image_data = false;
                after_image_data = true;
            }
        }
        if (!walk.take(false, 4) || big_endian(walk.framing_at(4)) != crc)
            return false;
        if (is_header) {
            if (length != 13 || !plain_header(walk.framing_at(17), p.format))
                return false;
            header = true;
            // Deflate adds at most 5 bytes to each 64 KiB stored; more than
            // that, with room to spare, is no stream libpng would take whole.
            plain_scanline_bytes(p.format, most_image_data);
            most_image_data += most_image_data / 8 + 65536;
            // The image data of a regular file fits in its size: one block.
            size_t room = walk.file_bytes < most_image_data ? walk.file_bytes : most_image_data;
            if (!grow(p.image_data, room))
                return false;
        }
        if (is_end)
            return length == 0;
    }
}

} // namespace

bool plain_scanline_bytes(const image_format& format, size_t& bytes)
{
    size_t row;
    return format_row_bytes(format, row) && !__builtin_add_overflow(row, size_t(1), &row)
           && !__builtin_mul_overflow(row, size_t(format.height), &bytes);
}

bool read_plain_png(FILE* file, plain_png& plain)
{
    plain = plain_png{};
    struct stat st;
    const bool regular = fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    chunk_walk walk{file, plain, regular ? size_t(st.st_size) : 0};
    if (!walk.take(false, sizeof signature) || memcmp(walk.framing_at(8), signature, 8) != 0)
        return false;
    return walk_chunks(walk);
}

std::vector<read_piece> plain_replay(const plain_png& plain)
{
    std::vector<read_piece> pieces;
    pieces.reserve(plain.spans.size());
    for (const plain_png::span& s : plain.spans) {
        const byte_block& block = s.from_image_data ? plain.image_data : plain.framing;
        pieces.push_back({block.data.get() + s.offset, s.size});
    }
    return pieces;
}

bool inflate_plain(const plain_png& plain, unsigned char* out, size_t size)
{
    // A zlib header that declares a window below 32 KiB binds the stream to
    // it, which libdeflate does not check: libpng refuses a stream that
    // reaches further back. Where the window holds the whole image data
    // (as encoders shrink it for small images) nothing can; other such
    // streams are left to libpng.
    if (plain.image_data.size < 1 || (size_t(256) << (plain.image_data.data[0] >> 4)) < size)
        return false;
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    if (!d)
        return false;
    size_t used = 0, made = 0;
    libdeflate_result result = libdeflate_zlib_decompress_ex(d, plain.image_data.data.get(),
                                                             plain.image_data.size, out, size, &used, &made);
    libdeflate_free_decompressor(d);
    if (result != LIBDEFLATE_SUCCESS || used != plain.image_data.size || made != size)
        return false;
    // Every row's filter type known, so that unfiltering cannot fail.
    size_t row_bytes;
    format_row_bytes(plain.format, row_bytes);
    for (size_t at = 0; at < size; at += row_bytes + 1)
        if (out[at] > filter_paeth)
            return false;
    return true;
}

void drop_image_data(plain_png& plain)
{
    plain.image_data = byte_block{};
    plain.spans.clear();
}

bool decode_plain(const plain_png& plain, pixel_image& image)
{
    const image_format& f = plain.format;
    size_t scanlines, row_bytes;
    if (!plain_scanline_bytes(f, scanlines) || !format_row_bytes(f, row_bytes))
        return false;
    std::unique_ptr<unsigned char[], free_deleter> block(
        static_cast<unsigned char*>(allocate_large(scanlines)));
    if (!block || !inflate_plain(plain, block.get(), scanlines))
        return false;
    // Row y moves down from y x (row bytes + 1) + 1 to y x row bytes, after
    // the row above it, which it is unfiltered against.
    const size_t pixel_bytes = size_t(channels_of(f.color_type));
    unsigned char* pixels = block.get();
    for (uint32_t y = 0; y < f.height; y++) {
        unsigned char* row = pixels + size_t(y) * row_bytes;
        const unsigned type = pixels[size_t(y) * (row_bytes + 1)];
        memmove(row, row + y + 1, row_bytes);
        unfilter_row(type, row, y ? row - row_bytes : nullptr, row_bytes, pixel_bytes);
    }
    image.format = f;
    image.row_bytes = row_bytes;
    void* packed = realloc(block.get(), size_t(f.height) * row_bytes);
    if (packed)
        (void)block.release();
    image.pixels.reset(static_cast<unsigned char*>(packed ? packed : block.release()));
    return true;
}
