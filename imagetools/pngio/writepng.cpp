// WritePNG: saves 8-bit RGB or RGBA rows as an unfiltered, level-9 PNG.
#include "pngio/pngio.h"
#include "pngio/image_size.h"
#include "pngio/writepng_plan.h"

#include <cstdlib>

namespace {

// Destroys the libpng write structures on every way out of WritePNG.
struct write_guard {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~write_guard()
    {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

// Unfiltered rows at the strongest deflate setting: slow, but small files.
void set_compression(png_structp png)
{
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_compression_level(png, 9);
    png_set_compression_mem_level(png, 8);
    png_set_compression_strategy(png, 0);
    png_set_compression_window_bits(png, 15);
    png_set_compression_method(png, 8);
}

// The functions below each set their own recovery point, since libpng may
// leave any of its calls by longjmp after printing its error line; they hold
// no object with a destructor.

// The signature and the IHDR chunk.
bool write_header(png_structp png, png_infop info, FILE* file, uint32_t width, uint32_t height, int bit_depth,
                  int color_type)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    set_compression(png);
    png_set_IHDR(png, info, width, height, bit_depth, color_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    return true;
}

// The image data as libpng deflates it, in one stream, and IEND.
bool write_rows(png_structp png, png_infop info, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_image(png, rows);
    png_write_end(png, info);
    png_write_flush(png);
    return true;
}

bool write_chunk(png_structp png, const char* type, const unsigned char* data, size_t size)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_chunk(png, reinterpret_cast<png_const_bytep>(type), data, size);
    return true;
}

bool flush(png_structp png)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_flush(png);
    return true;
}

bool write_single_stream(png_structp png, png_infop info, const scanline_source& source)
{
    auto rows = static_cast<png_bytepp>(alloc_array(source.height, sizeof(png_bytep)));
    if (!rows)
        return false;
    for (uint32_t i = 0; i < source.height; i++)
        rows[i] = const_cast<png_bytep>(source.pixels) + i * source.row_bytes;
    bool written = write_rows(png, info, rows);
    free(rows);
    return written;
}

// Each segment's piece of the zlib stream becomes one IDAT chunk.
bool write_segmented(png_structp png, const scanline_source& source, const deflate_plan& plan)
{
    bool deflated = deflate_in_parallel(source, plan, [png](const unsigned char* data, size_t size) {
        return write_chunk(png, "IDAT", data, size);
    });
    return deflated && write_chunk(png, "IEND", nullptr, 0) && flush(png);
}

} // namespace

size_t png_channels_of(int color_type)
{
    switch (color_type) {
    case PNG_COLOR_TYPE_GRAY:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 3;
    }
}

int WritePNGWithPlan(FILE* file, unsigned char* pixels, uint32_t width, uint32_t height, int bit_depth,
                     int alpha, const deflate_plan& plan)
{
    return WritePNGFormat(file, pixels, width, height, bit_depth,
                          alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, plan);
}

int WritePNGFormat(FILE* file, unsigned char* pixels, uint32_t width, uint32_t height, int bit_depth,
                   int color_type, const deflate_plan& plan)
{
    size_t bytes_per_pixel = size_t(bit_depth / 8) * png_channels_of(color_type);
    size_t block_bytes;
    if (!image_bytes(width, height, bytes_per_pixel, block_bytes)) {
        fprintf(stderr, "Image too large: %lu x %lu pixels\n", (unsigned long)width, (unsigned long)height);
        return 0;
    }
    write_guard guard;
    guard.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!guard.png)
        return 0;
    // libpng's own cap of a million pixels a side would refuse long, narrow
    // images that max_image_pixels allows; the pixel count is the one rule.
    png_set_user_limits(guard.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    guard.info = png_create_info_struct(guard.png);
    if (!guard.info)
        return 0;
    if (!write_header(guard.png, guard.info, file, width, height, bit_depth, color_type))
        return 0;

    scanline_source source{pixels, size_t(width) * bytes_per_pixel, height};
    bool written = scanline_bytes(source) <= plan.segment_bytes
                       ? write_single_stream(guard.png, guard.info, source)
                       : write_segmented(guard.png, source, plan);
    if (!written)
        return 0;
    free(pixels);
    return 1;
}

deflate_plan default_deflate_plan()
{
    return deflate_plan{deflate_threads(), default_segment_bytes};
}

int WritePNG(FILE* file, unsigned char* pixels, uint32_t width, uint32_t height, int bit_depth, int alpha)
{
    return WritePNGWithPlan(file, pixels, width, height, bit_depth, alpha, default_deflate_plan());
}
