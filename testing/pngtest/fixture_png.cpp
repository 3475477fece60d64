// Writes the PNG files the tests read.
#include "pngtest/fixture_png.h"

#include <random>
#include <stdexcept>

namespace {

// Turns an image description held in memory into a PNG file through libpng's write calls.
// write_fixture checks the data size, builds row pointers and owns the file and the libpng
// structs, while encode does the steps that may fail inside libpng. fixture_8bit and noise_pixels
// prepare input for it.
int channels_of(int color_type)
{
    switch (color_type) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

void set_chunks(png_structp png, png_infop info, const fixture_image& image)
{
    png_set_IHDR(png, info, image.width, image.height, image.bit_depth, image.color_type,
                 image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!image.palette.empty())
        png_set_PLTE(png, info, image.palette.data(), int(image.palette.size()));
    if (!image.palette_alpha.empty())
        png_set_tRNS(png, info, image.palette_alpha.data(), int(image.palette_alpha.size()), nullptr);
    if (image.has_trans_color)
        png_set_tRNS(png, info, nullptr, 0, &image.trans_color);
}

// Holds nothing with a destructor, since libpng leaves it by longjmp.
bool encode(png_structp png, png_infop info, FILE* file, const fixture_image& image, png_bytepp rows)
{
    // A libpng error jumps back here with a nonzero value, so encode returns false and
    // write_fixture still frees the structs and closes the file.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    // The header, palette and transparency must be set before png_write_info, which writes them
    // out.
    set_chunks(png, info, image);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

} // namespace

void write_fixture(const std::string& path, const fixture_image& image)
{
    // Rows are rounded up to whole bytes: 10 grey pixels of 1 bit take (10 + 7) / 8 = 2 bytes.
    size_t row_bytes = (size_t(image.width) * channels_of(image.color_type) * image.bit_depth + 7) / 8;
    if (image.data.size() != row_bytes * image.height)
        throw std::runtime_error("fixture data does not match its size");
    // The pointers lead into image.data, with no copy made, so that buffer must stay unchanged
    // until encode returns.
    std::vector<png_bytep> rows;
    for (uint32_t y = 0; y < image.height; y++)
        rows.push_back(const_cast<png_bytep>(image.data.data()) + y * row_bytes);
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        throw std::runtime_error("cannot create " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool written = encode(png, info, file, image, rows.data());
    png_destroy_write_struct(&png, &info);
    // fclose flushes what stdio still buffers, so a full disk may show only here; its result
    // counts as much as encode's.
    bool closed = fclose(file) == 0;
    if (!written || !closed)
        throw std::runtime_error("cannot write " + path);
}

fixture_image fixture_8bit(uint32_t width, uint32_t height, int channels, std::vector<unsigned char> pixels)
{
    fixture_image image;
    image.width = width;
    image.height = height;
    // Any channel count but 4 gives RGB; a pixel buffer of the wrong size is noticed only in
    // write_fixture.
    image.color_type = channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    image.data = std::move(pixels);
    return image;
}

std::vector<unsigned char> noise_pixels(uint32_t width, uint32_t height, int channels, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<unsigned char> pixels(size_t(width) * height * channels);
    // Each byte is the low 8 bits of one draw, and the standard fixes the sequence mt19937 gives
    // for a seed.
    for (auto& byte : pixels)
        byte = static_cast<unsigned char>(random());
    return pixels;
}
