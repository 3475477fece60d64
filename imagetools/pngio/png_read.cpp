// Reading PNG files through libpng. libpng's errors come to on_error, which
// keeps the message and jumps back to the guarded call that was running;
// those calls hold no object with a destructor.
#include "pngio/png_read.h"
#include "pngio/image_size.h"
#include "read_warnings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <png.h>
#include <vector>

struct png_reader {
    // Where the bytes come from: the replayed pieces, then the file.
    std::vector<read_piece> replay;
    size_t piece = 0, piece_offset = 0;
    FILE* file = nullptr; // also to tell a failed read from a short one
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_status status;
    image_format format;
    size_t row_bytes = 0;
    bool interlaced = false;
    bool keep_16 = false;
    ~png_reader()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

png_read_stream::png_read_stream() = default;
png_read_stream::png_read_stream(png_read_stream&&) noexcept = default;
png_read_stream& png_read_stream::operator=(png_read_stream&&) noexcept = default;
png_read_stream::~png_read_stream() = default;

namespace {

void on_error(png_structp png, png_const_charp message)
{
    const int error = errno;
    auto reader = static_cast<png_reader*>(png_get_error_ptr(png));
    reader->status.failure = png_failure::libpng;
    // libpng says "Read Error" alike for a file that ends early and for one
    // the system could not read (a directory, a failing disk).
    if (reader->file && ferror(reader->file))
        reader->status.error_number = error;
    reader->status.in_signature = (png_get_io_state(png) & PNG_IO_MASK_LOC) == PNG_IO_SIGNATURE;
    try {
        reader->status.message = message;
    } catch (const std::bad_alloc&) {
    }
    png_longjmp(png, 1);
}

// Up to size bytes from the replayed pieces, then the file; how many came.
size_t read_bytes(png_reader& r, unsigned char* out, size_t size)
{
    size_t got = 0;
    while (got < size && r.piece < r.replay.size()) {
        const read_piece& p = r.replay[r.piece];
        size_t n = std::min(size - got, p.size - r.piece_offset);
        memcpy(out + got, p.data + r.piece_offset, n);
        got += n;
        r.piece_offset += n;
        if (r.piece_offset == p.size) {
            r.piece++;
            r.piece_offset = 0;
        }
    }
    return got < size ? got + fread(out + got, 1, size - got, r.file) : got;
}

// libpng's own reading function, over read_bytes.
void read_data(png_structp png, png_bytep data, size_t length)
{
    if (read_bytes(*static_cast<png_reader*>(png_get_io_ptr(png)), data, length) != length)
        png_error(png, "Read Error");
}

// Whether the file begins with the PNG signature; a failed read keeps the
// system's reason.
png_status check_signature(png_reader& r)
{
    png_byte bytes[8];
    if (read_bytes(r, bytes, sizeof bytes) == sizeof bytes && png_sig_cmp(bytes, 0, sizeof bytes) == 0)
        return {};
    png_status status = png_failed(png_failure::not_png);
    status.error_number = ferror(r.file) ? errno : 0;
    return status;
}

// Asks libpng for 8-bit RGB or RGBA whatever the file holds, or 16-bit
// for a 16-bit file when keep_16 is set.
void request_expansion(png_structp png, int bit_depth, int color_type, bool keep_16)
{
    if (bit_depth == 16 && !keep_16)
        png_set_strip_16(png);
    if (color_type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    png_set_expand(png);
    if (!(color_type & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
}

void read_header(png_reader& r, png_uint_32& width, png_uint_32& height, int& bit_depth, int& color_type,
                 int* interlace)
{
    png_get_IHDR(r.png, r.info, &width, &height, &bit_depth, &color_type, interlace, nullptr, nullptr);
}

// The refusals after each header read. They live outside the frame that
// calls setjmp, so that no object with a destructor (the status's message)
// is made there, where a longjmp could find its registers clobbered.
[[gnu::noinline]] bool refuse_size(png_reader& r, png_uint_32 width, png_uint_32 height)
{
    // Refused before libpng sizes its own row buffers for the claimed width.
    if (uint64_t(width) * height <= max_image_pixels)
        return false;
    r.status = png_failed(png_failure::too_large, width, height);
    return true;
}

[[gnu::noinline]] bool refuse_layout(png_reader& r, png_uint_32 width, png_uint_32 height, int bit_depth,
                                     int color_type)
{
    r.format = image_format{width, height, bit_depth, color_type};
    // libpng's own idea of a row must match ours, or it would write past it.
    if ((bit_depth == 8 || (bit_depth == 16 && r.keep_16)) && format_row_bytes(r.format, r.row_bytes)
        && png_get_rowbytes(r.png, r.info) == r.row_bytes)
        return false;
    r.status = png_failed(png_failure::layout);
    return true;
}

// The header, the expansion and the format; false when reading failed or
// the image is refused (r.status says why).
bool open_guarded(png_reader& r, bool signature_read)
{
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    png_set_read_fn(r.png, &r, read_data);
    if (signature_read)
        png_set_sig_bytes(r.png, 8);
    png_read_info(r.png, r.info);
    png_uint_32 width, height;
    int bit_depth, color_type, interlace;
    read_header(r, width, height, bit_depth, color_type, &interlace);
    if (refuse_size(r, width, height))
        return false;
    request_expansion(r.png, bit_depth, color_type, r.keep_16);
    png_read_update_info(r.png, r.info);
    read_header(r, width, height, bit_depth, color_type, nullptr);
    r.interlaced = interlace != PNG_INTERLACE_NONE;
    return !refuse_layout(r, width, height, bit_depth, color_type);
}

bool rows_guarded(png_reader& r, unsigned char* rows, uint32_t count)
{
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    for (uint32_t i = 0; i < count; i++)
        png_read_row(r.png, rows + size_t(i) * r.row_bytes, nullptr);
    return true;
}

bool image_guarded(png_reader& r, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    png_read_image(r.png, rows);
    return true;
}

bool end_guarded(png_reader& r)
{
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    png_read_end(r.png, r.info);
    return true;
}

} // namespace

png_status png_open_read(FILE* file, const png_read_options& options, png_read_stream& stream,
                         image_format& format)
{
    try {
        stream.reader = std::make_unique<png_reader>();
        stream.reader->replay = options.replay;
        stream.reader->keep_16 = options.keep_16;
    } catch (const std::bad_alloc&) {
        return png_failed(png_failure::out_of_memory);
    }
    png_reader& r = *stream.reader;
    r.file = file;
    if (options.check_signature) {
        png_status status = check_signature(r);
        if (!status.ok())
            return status;
    }
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, on_error, print_read_warning);
    if (!r.png)
        return png_failed(png_failure::no_read_struct);
    // libpng's own cap of a million pixels a side would refuse long, narrow
    // images that max_image_pixels allows; the pixel count is the one rule.
    png_set_user_limits(r.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    r.info = png_create_info_struct(r.png);
    if (!r.info)
        return png_failed(png_failure::no_info_struct);
    open_guarded(r, options.check_signature);
    format = r.format;
    return r.status;
}

bool png_read_interlaced(const png_read_stream& stream)
{
    return stream.reader->interlaced;
}

png_status png_read_rows(png_read_stream& stream, unsigned char* rows, uint32_t count)
{
    png_reader& r = *stream.reader;
    if (r.interlaced)
        return png_failed(png_failure::layout);
    rows_guarded(r, rows, count);
    return r.status;
}

png_status png_read_all(png_read_stream& stream, pixel_image& image)
{
    png_reader& r = *stream.reader;
    switch (make_image(r.format, image)) {
    case image_alloc::ok:
        break;
    case image_alloc::too_large:
        return png_failed(png_failure::too_large, r.format.width, r.format.height);
    default:
        return png_failed(png_failure::out_of_memory);
    }
    std::vector<png_bytep> rows;
    try {
        rows.resize(r.format.height);
    } catch (const std::bad_alloc&) {
        return png_failed(png_failure::out_of_memory);
    }
    for (uint32_t y = 0; y < r.format.height; y++)
        rows[y] = image_row(image, y);
    image_guarded(r, rows.data());
    return r.status;
}

png_status png_close_read(png_read_stream& stream)
{
    end_guarded(*stream.reader);
    return stream.reader->status;
}

png_status read_png(FILE* file, const png_read_options& options, pixel_image& image)
{
    png_read_stream stream;
    image_format format;
    png_status status = png_open_read(file, options, stream, format);
    if (status.ok())
        status = png_read_all(stream, image);
    if (status.ok())
        status = png_close_read(stream);
    if (!status.ok())
        image = pixel_image{};
    return status;
}
