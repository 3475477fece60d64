// ReadPNG, WritePNG and the reader's error line, over the PNG library. They
// return what happened; the program that calls them decides whether it ends.
#include "toolio/pngio_shims.h"
#include "toolio/tool_files.h"
#include "i18n/i18n.h"
#include "pngio/image.h"
#include "pngio/image_size.h"
#include "pngio/png_write.h"

#include <cstring>
#include <string>

void png_cexcept_error(png_structp, png_const_charp message)
{
    fprintf(stderr, "libpng error: %s\n", message);
}

unsigned char* ReadPNG(FILE* file, uint32_t& width, uint32_t& height, int& bit_depth, int& color_type,
                       unsigned char**& rows, const png_read_options& options)
{
    // Cleared first, so that both failure returns below leave the caller a null rows.
    rows = nullptr;
    pixel_image image;
    png_status status = read_png(file, options, image);
    if (!status.ok()) {
        report_read_failure(status);
        return nullptr;
    }
    rows = static_cast<unsigned char**>(alloc_array(image.format.height, sizeof *rows));
    if (!rows)
        return nullptr;
    // The pointers stay valid after release() below, which hands the block over without moving it.
    for (uint32_t y = 0; y < image.format.height; y++)
        rows[y] = image_row(image, y);
    // Set only on success: after a failure the caller's four values are what they were before.
    width = image.format.width;
    height = image.format.height;
    bit_depth = image.format.bit_depth;
    color_type = image.format.color_type;
    return image.pixels.release();
}

void ReadPNG(FILE* file, decoded_image& image, const png_read_options& options)
{
    // Overwrites pixels and rows without freeing them, so a record that still holds an image goes
    // through free_image first. A failed read shows as null pixels.
    image.pixels =
        ReadPNG(file, image.width, image.height, image.bit_depth, image.color_type, image.rows, options);
}

void free_image(decoded_image& image)
{
    // free ignores null, so a record left by a failed ReadPNG, or one already emptied, may be
    // passed too.
    free(image.rows);
    free(image.pixels);
    image = decoded_image{};
}

int WritePNG(FILE* file, unsigned char* pixels, uint32_t width, uint32_t height, int bit_depth, int alpha)
{
    pixel_image image;
    // 6 is PNG_HAS_COLOR + PNG_HAS_ALPHA (2 + 4), 2 is colour alone.
    image.format = image_format{width, height, bit_depth, alpha ? 6 : 2};
    // Checked before image takes the pixels, so this return leaves them with the caller.
    if (!format_row_bytes(image.format, image.row_bytes)) {
        fprintf(stderr, "%s\n",
                fill(_("Image too large: %s x %s pixels"), {std::to_string(width), std::to_string(height)})
                    .c_str());
        return 0;
    }
    // From here image owns the block, and the successful return frees it.
    image.pixels.reset(pixels);
    png_status status = write_png(file, image, default_write_plan(image.format).deflate);
    if (!status.ok()) {
        image.pixels.release(); // stays the caller's
        if (status.failure == png_failure::libpng)
            fprintf(stderr, "libpng error: %s\n", status.message.c_str());
        else if (!status.message.empty())
            fprintf(stderr, "%s\n", status.message.c_str());
        return 0;
    }
    return 1;
}
