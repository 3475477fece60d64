// Writing PNG files: libpng frames the chunks, the segment pipeline makes
// the image data. libpng's errors come to on_error, which keeps the message
// and the errno of the failed write and jumps back to the guarded call that
// was running; those calls hold no object with a destructor.
#include "pngio/png_write.h"
#include "pngio/image_size.h"

#include <cerrno>
#include <new>
#include <png.h>

struct png_writer {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_status status;
    image_format format;
    size_t row_bytes = 0;
    deflate_stream deflate;
    ~png_writer()
    {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

png_write_stream::png_write_stream() = default;
png_write_stream::png_write_stream(png_write_stream&&) noexcept = default;
png_write_stream& png_write_stream::operator=(png_write_stream&&) noexcept = default;
png_write_stream::~png_write_stream() = default;

namespace {

void on_error(png_structp png, png_const_charp message)
{
    auto writer = static_cast<png_writer*>(png_get_error_ptr(png));
    writer->status.failure = png_failure::libpng;
    writer->status.error_number = errno;
    try {
        writer->status.message = message;
    } catch (const std::bad_alloc&) {
    }
    png_longjmp(png, 1);
}

bool header_guarded(png_writer& w, FILE* file)
{
    if (setjmp(png_jmpbuf(w.png)))
        return false;
    png_init_io(w.png, file);
    png_set_IHDR(w.png, w.info, w.format.width, w.format.height, w.format.bit_depth, w.format.color_type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(w.png, w.info);
    return true;
}

bool chunk_guarded(png_writer& w, const char* type, const unsigned char* data, size_t size)
{
    if (setjmp(png_jmpbuf(w.png)))
        return false;
    png_write_chunk(w.png, reinterpret_cast<png_const_bytep>(type), data, size);
    return true;
}

bool flush_guarded(png_writer& w)
{
    if (setjmp(png_jmpbuf(w.png)))
        return false;
    png_write_flush(w.png);
    return true;
}

// The status for a failed deflate stream: a failed write has set it already.
png_status deflate_status(png_writer& w, deflate_failure failure)
{
    switch (failure) {
    case deflate_failure::none:
    case deflate_failure::write_failed:
        return w.status;
    case deflate_failure::out_of_memory:
        return png_failed(png_failure::out_of_memory);
    default:
        return png_failed(png_failure::internal);
    }
}

bool valid_format(const image_format& format)
{
    int type = format.color_type, depth = format.bit_depth;
    return (type == 0 || type == 2 || type == 4 || type == 6) && (depth == 8 || depth == 16)
           && format.width > 0 && format.height > 0;
}

} // namespace

png_write_plan default_write_plan(const image_format& format)
{
    return png_write_plan{format, deflate_plan{deflate_threads(), 0}};
}

png_status png_open_write(FILE* file, const png_write_plan& plan, png_write_stream& stream)
{
    if (!valid_format(plan.format))
        return png_failed(png_failure::layout);
    size_t pixel = size_t(channels_of(plan.format.color_type)) * size_t(plan.format.bit_depth / 8);
    size_t bytes, scanlines;
    if (!image_bytes(plan.format.width, plan.format.height, pixel, bytes)
        || __builtin_add_overflow(bytes, size_t(plan.format.height), &scanlines))
        return png_failed(png_failure::too_large, plan.format.width, plan.format.height);
    try {
        stream.writer = std::make_unique<png_writer>();
    } catch (const std::bad_alloc&) {
        return png_failed(png_failure::out_of_memory);
    }
    png_writer& w = *stream.writer;
    w.format = plan.format;
    format_row_bytes(plan.format, w.row_bytes);
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w, on_error, nullptr);
    if (!w.png)
        return png_failed(png_failure::no_read_struct);
    // libpng's own cap of a million pixels a side would refuse long, narrow
    // images that max_image_pixels allows; the pixel count is the one rule.
    png_set_user_limits(w.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    w.info = png_create_info_struct(w.png);
    if (!w.info)
        return png_failed(png_failure::no_info_struct);
    if (!header_guarded(w, file))
        return w.status;
    png_writer* target = &w;
    deflate_failure failure =
        deflate_start(w.deflate, scanlines, plan.deflate, [target](const unsigned char* data, size_t size) {
            return chunk_guarded(*target, "IDAT", data, size);
        });
    return deflate_status(w, failure);
}

png_status png_write_rows(png_write_stream& stream, const unsigned char* rows, uint32_t count)
{
    png_writer& w = *stream.writer;
    static const unsigned char filter_none = 0;
    for (uint32_t i = 0; i < count; i++) {
        deflate_failure failure = deflate_feed(w.deflate, &filter_none, 1);
        if (failure == deflate_failure::none)
            failure = deflate_feed(w.deflate, rows + size_t(i) * w.row_bytes, w.row_bytes);
        if (failure != deflate_failure::none)
            return deflate_status(w, failure);
    }
    return w.status;
}

png_status png_close_write(png_write_stream& stream)
{
    png_writer& w = *stream.writer;
    deflate_failure failure = deflate_finish(w.deflate);
    if (failure != deflate_failure::none)
        return deflate_status(w, failure);
    if (chunk_guarded(w, "IEND", nullptr, 0))
        flush_guarded(w);
    return w.status;
}

png_status write_png(FILE* file, const pixel_image& image, const deflate_plan& plan)
{
    png_write_stream stream;
    png_status status = png_open_write(file, png_write_plan{image.format, plan}, stream);
    if (status.ok())
        status = png_write_rows(stream, image.pixels.get(), image.format.height);
    if (status.ok())
        status = png_close_write(stream);
    return status;
}
