// ReadPNG: loads a whole PNG file into one block of 8-bit RGB or RGBA rows.
#include "pngio/pngio.h"
#include "pngio/image_size.h"

#include <cstdlib>

bool check_png_signature = false;

namespace {

// Destroys the libpng read structures on every way out of read_image.
struct read_guard {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~read_guard()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

bool signature_ok(FILE* file)
{
    png_byte bytes[8];
    return fread(bytes, 1, sizeof bytes, file) == sizeof bytes && png_sig_cmp(bytes, 0, sizeof bytes) == 0;
}

// Asks libpng for 8-bit RGB or RGBA whatever the file holds.
void request_expansion(png_structp png, int bit_depth, int color_type)
{
    if (bit_depth == 16)
        png_set_strip_16(png);
    if (color_type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    png_set_expand(png);
    if (!(color_type & PNG_HAS_COLOR))
        png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
}

// Channels of a pixel of the given colour type.
int channels_of(int color_type)
{
    int channels = 1;
    if (color_type & PNG_HAS_COLOR)
        channels = 3;
    if (color_type & PNG_HAS_PALETTE)
        channels = 1;
    if (color_type & PNG_HAS_ALPHA)
        channels++;
    return channels;
}

// Sizes and allocates the block and its row pointers for the image in
// image; false (with a message) when that cannot be done.
bool allocate_rows(png_structp png, png_infop info, decoded_image& image)
{
    size_t bytes_per_pixel = size_t(image.bit_depth) * channels_of(image.color_type) / 8;
    size_t row_bytes = size_t(image.width) * bytes_per_pixel;
    // libpng's own idea of a row must match the block, or it would write past it.
    if (image.bit_depth != 8 || png_get_rowbytes(png, info) != row_bytes) {
        fputs("Unsupported PNG pixel layout\n", stderr);
        return false;
    }
    image.pixels = static_cast<unsigned char*>(alloc_image(image.width, image.height, bytes_per_pixel));
    if (!image.pixels)
        return false;
    image.rows = static_cast<unsigned char**>(alloc_array(image.height, sizeof *image.rows));
    if (!image.rows)
        return false;
    for (uint32_t i = 0; i < image.height; i++)
        image.rows[i] = image.pixels + i * row_bytes;
    return true;
}

// The part that libpng may leave by longjmp: it holds no object with a
// destructor, and everything it makes is kept in image for the caller.
bool decode(png_structp png, png_infop info, FILE* file, decoded_image& image)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    if (check_png_signature)
        png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    png_get_IHDR(png, info, &image.width, &image.height, &image.bit_depth, &image.color_type, nullptr,
                 nullptr, nullptr);
    // Refused before libpng sizes its own row buffers for the claimed width.
    if (uint64_t(image.width) * image.height > max_image_pixels) {
        fprintf(stderr, "Image too large: %lu x %lu pixels\n", (unsigned long)image.width,
                (unsigned long)image.height);
        return false;
    }
    request_expansion(png, image.bit_depth, image.color_type);
    png_read_update_info(png, info);
    png_get_IHDR(png, info, &image.width, &image.height, &image.bit_depth, &image.color_type, nullptr,
                 nullptr, nullptr);
    if (!allocate_rows(png, info, image))
        return false;
    png_read_image(png, image.rows);
    png_read_end(png, info);
    return true;
}

bool read_image(FILE* file, decoded_image& image)
{
    read_guard guard;
    guard.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_cexcept_error, nullptr);
    if (!guard.png)
        return false;
    // libpng's own cap of a million pixels a side would refuse long, narrow
    // images that max_image_pixels allows; the pixel count is the one rule.
    png_set_user_limits(guard.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    guard.info = png_create_info_struct(guard.png);
    if (!guard.info) {
        png_destroy_read_struct(&guard.png, nullptr, nullptr);
        fputs("LCImage ERROR : PNG info_ptr == NULL !!!\n", stderr);
        return false;
    }
    return decode(guard.png, guard.info, file, image);
}

} // namespace

unsigned char* ReadPNG(FILE* file, uint32_t& width, uint32_t& height, int& bit_depth, int& color_type,
                       unsigned char**& rows)
{
    if (check_png_signature && !signature_ok(file)) {
        fputs("Input is not a PNG file\n", stderr);
        exit(1);
    }
    // What the reader has made so far, freed if reading fails.
    decoded_image image;
    if (!read_image(file, image)) {
        free_image(image);
        exit(1);
    }
    width = image.width;
    height = image.height;
    bit_depth = image.bit_depth;
    color_type = image.color_type;
    rows = image.rows;
    return image.pixels;
}

void ReadPNG(FILE* file, decoded_image& image)
{
    image.pixels = ReadPNG(file, image.width, image.height, image.bit_depth, image.color_type, image.rows);
}

void free_image(decoded_image& image)
{
    free(image.rows);
    free(image.pixels);
    image = decoded_image{};
}
