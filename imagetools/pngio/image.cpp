// Owning images: their sizes and their allocation.
#include "pngio/image.h"
#include "pngio/image_size.h"

namespace {

size_t pixel_bytes(const image_format& format)
{
    return size_t(channels_of(format.color_type)) * size_t(format.bit_depth / 8);
}

} // namespace

int channels_of(int color_type)
{
    int channels = (color_type & 2) ? 3 : 1;
    if (color_type & 4)
        channels++;
    return channels;
}

bool format_row_bytes(const image_format& format, size_t& bytes)
{
    return !__builtin_mul_overflow(size_t(format.width), pixel_bytes(format), &bytes);
}

image_alloc make_image(const image_format& format, pixel_image& image)
{
    size_t bytes;
    if (!image_bytes(format.width, format.height, pixel_bytes(format), bytes))
        return image_alloc::too_large;
    // Never ask malloc for 0 bytes: a null result would look like a failure.
    auto block = static_cast<unsigned char*>(std::malloc(bytes ? bytes : 1));
    if (!block)
        return image_alloc::out_of_memory;
    image.format = format;
    image.row_bytes = size_t(format.width) * pixel_bytes(format);
    image.pixels.reset(block);
    return image_alloc::ok;
}
