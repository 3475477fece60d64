// Writing PNG files: libpng frames the chunks, the segment pipeline makes
// the image data from rows filtered as the plan says. libpng's errors come to on_error, which keeps the
// message and the errno of the failed write and jumps back to the guarded call that was running; those calls
// hold no object with a destructor.
#include "pngio/png_write.h"
#include "pngio/image_size.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <png.h>
#include <vector>

struct png_writer {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_status status;
    image_format format;
    size_t row_bytes = 0;
    size_t pixel_bytes = 0;
    row_filter filter = row_filter::none;
    // For row_filter::automatic: the candidates, and the last row written
    // as it was before filtering (empty before the first).
    filter_scratch scratch;
    std::vector<unsigned char> prior;
    bool have_prior = false;
    size_t rows_fed = 0, segment_bytes = 0;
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

// Feeds one row, its filter byte first; filtered, also the row unfiltered.
// A row that crosses a segment boundary goes filtered into both forms, as
// the segments on either side may each keep either form.
deflate_failure feed_row(png_writer& w, const unsigned char* row)
{
    static const unsigned char none = filter_none;
    if (w.filter == row_filter::none) {
        deflate_failure failure = deflate_feed(w.deflate, &none, 1);
        return failure == deflate_failure::none ? deflate_feed(w.deflate, row, w.row_bytes) : failure;
    }
    const size_t start = w.rows_fed * (w.row_bytes + 1), end = start + w.row_bytes;
    const bool crossing = start / w.segment_bytes != end / w.segment_bytes;
    const unsigned char* filtered;
    const unsigned char type = filter_row(row, w.have_prior ? w.prior.data() : nullptr, w.row_bytes,
                                          w.pixel_bytes, w.scratch, filtered);
    deflate_failure failure = deflate_feed_rows(w.deflate, &type, crossing ? &type : &none, &none, 1);
    if (failure == deflate_failure::none)
        failure = deflate_feed_rows(w.deflate, filtered, crossing ? filtered : row, row, w.row_bytes);
    memcpy(w.prior.data(), row, w.row_bytes);
    w.have_prior = true;
    w.rows_fed++;
    return failure;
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
    return png_write_plan{format, deflate_plan{deflate_threads(), 0}, row_filter::none};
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
    w.pixel_bytes = pixel;
    w.filter = plan.filter;
    if (w.filter == row_filter::automatic) {
        try {
            w.prior.resize(w.row_bytes);
        } catch (const std::bad_alloc&) {
            return png_failed(png_failure::out_of_memory);
        }
        if (!start_filter_scratch(w.scratch, w.row_bytes))
            return png_failed(png_failure::out_of_memory);
    }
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
    deflate_plan deflate = plan.deflate;
    deflate.filtered = plan.filter == row_filter::automatic;
    deflate.segment_bytes = deflate.segment_bytes ? deflate.segment_bytes : segment_bytes_for(scanlines);
    w.segment_bytes = deflate.segment_bytes;
    deflate_failure failure =
        deflate_start(w.deflate, scanlines, deflate, [target](const unsigned char* data, size_t size) {
            return chunk_guarded(*target, "IDAT", data, size);
        });
    return deflate_status(w, failure);
}

png_status png_write_rows(png_write_stream& stream, const unsigned char* rows, uint32_t count)
{
    png_writer& w = *stream.writer;
    for (uint32_t i = 0; i < count; i++) {
        deflate_failure failure = feed_row(w, rows + size_t(i) * w.row_bytes);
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

png_status write_png(FILE* file, const pixel_image& image, const deflate_plan& plan, row_filter filter)
{
    png_write_stream stream;
    png_status status = png_open_write(file, png_write_plan{image.format, plan, filter}, stream);
    if (status.ok())
        status = png_write_rows(stream, image.pixels.get(), image.format.height);
    if (status.ok())
        status = png_close_write(stream);
    return status;
}
