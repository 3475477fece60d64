// WritePNG: saves 8-bit RGB or RGBA rows as an unfiltered, level-9 PNG.
#include "pngio/pngio.h"
#include "pngio/image_size.h"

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

// The part that libpng may leave by longjmp after printing its error line;
// it holds no object with a destructor.
bool encode(png_structp png, png_infop info, FILE* file, uint32_t width, uint32_t height, int bit_depth,
            int alpha, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    set_compression(png);
    png_set_IHDR(png, info, width, height, bit_depth, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_write_flush(png);
    return true;
}

} // namespace

int WritePNG(FILE* file, unsigned char* pixels, uint32_t width, uint32_t height, int bit_depth, int alpha)
{
    size_t bytes_per_pixel = size_t(bit_depth / 8) * (alpha ? 4 : 3);
    size_t block_bytes;
    if (!image_bytes(width, height, bytes_per_pixel, block_bytes)) {
        fprintf(stderr, "Image too large: %lu x %lu pixels\n", (unsigned long)width, (unsigned long)height);
        return 0;
    }
    size_t row_bytes = size_t(width) * bytes_per_pixel;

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

    auto rows = static_cast<png_bytepp>(alloc_array(height, sizeof(png_bytep)));
    if (!rows)
        return 0;
    for (uint32_t i = 0; i < height; i++)
        rows[i] = pixels + i * row_bytes;
    bool written = encode(guard.png, guard.info, file, width, height, bit_depth, alpha, rows);
    free(rows);
    if (!written)
        return 0;
    free(pixels);
    return 1;
}
