// libpng's own single-stream writer at level 9 with no row filtering.
#include "zlib_png.h"

#include <png.h>
#include <vector>

namespace {

// Runs every libpng call that can fail by longjmp inside one setjmp frame. It holds no objects
// with destructors, since a jump would skip them; the row table belongs to write_zlib_png, which
// also frees both structs on either result.
bool write_guarded(png_structp png, png_infop info, FILE* file, const pixel_image& image, png_bytepp rows)
{
    // Returns 0 when first set; a later libpng error comes back here with a nonzero value.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, image.format.width, image.format.height, image.format.bit_depth,
                 image.format.color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

} // namespace

bool write_zlib_png(FILE* file, const pixel_image& image)
{
    std::vector<png_bytep> rows(image.format.height);
    // libpng's row table takes non-const pointers, though writing only reads the rows.
    for (uint32_t y = 0; y < image.format.height; y++)
        rows[y] = const_cast<png_bytep>(image_row(image, y));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // A null png leaves info null too, so the single test of info below covers both failed
    // creations.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool written = info && write_guarded(png, info, file, image, rows.data());
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return written;
}
