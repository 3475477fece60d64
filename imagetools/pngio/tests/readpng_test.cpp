// ReadPNG: every PNG layout comes back as 8-bit RGB or RGBA pixels.
#include "pngio/pngio.h"
#include "pngtest/fixture_png.h"
#include "testing/testsupport.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

struct read_case {
    const char* name;
    fixture_image image;
    int color_type;                    // expected after reading
    std::vector<unsigned char> pixels; // expected after reading
};

fixture_image fixture(uint32_t width, uint32_t height, int bit_depth, int color_type,
                      std::vector<unsigned char> data)
{
    fixture_image image;
    image.width = width;
    image.height = height;
    image.bit_depth = bit_depth;
    image.color_type = color_type;
    image.data = std::move(data);
    return image;
}

fixture_image with_palette(fixture_image image, std::vector<unsigned char> alpha = {})
{
    image.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    image.palette_alpha = std::move(alpha);
    return image;
}

fixture_image with_trans_color(fixture_image image, png_uint_16 grey_or_red, png_uint_16 green = 0,
                               png_uint_16 blue = 0)
{
    image.has_trans_color = true;
    image.trans_color.gray = grey_or_red;
    image.trans_color.red = grey_or_red;
    image.trans_color.green = green;
    image.trans_color.blue = blue;
    return image;
}

// Bytes in the block of an image as ReadPNG hands it back.
size_t block_bytes(const decoded_image& image)
{
    return size_t(image.width) * image.height * (image.color_type == 6 ? 4 : 3);
}

// Reads path with ReadPNG and checks that the rows follow each other in the
// block; the caller frees the image.
decoded_image read_back(const std::string& path)
{
    decoded_image image;
    FILE* file = fopen(path.c_str(), "rb");
    EXPECT_NE(file, nullptr);
    ReadPNG(file, image);
    fclose(file);
    size_t row_bytes = size_t(image.width) * (image.color_type == 6 ? 4 : 3);
    for (uint32_t y = 0; y < image.height; y++)
        EXPECT_EQ(image.rows[y], image.pixels + y * row_bytes) << "row " << y;
    return image;
}

std::vector<read_case> read_cases()
{
    const int gray = PNG_COLOR_TYPE_GRAY, rgb = PNG_COLOR_TYPE_RGB;
    const int palette = PNG_COLOR_TYPE_PALETTE;
    std::vector<unsigned char> noise = noise_pixels(9, 7, 4, 1);
    return {
        {"rgb 8", fixture(2, 1, 8, rgb, {1, 2, 3, 4, 5, 6}), 2, {1, 2, 3, 4, 5, 6}},
        {"rgba 8",
         fixture(2, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, {1, 2, 3, 4, 5, 6, 7, 8}),
         6,
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"rgba noise", fixture(9, 7, 8, PNG_COLOR_TYPE_RGB_ALPHA, noise), 6, noise},
        {"rgb 16",
         fixture(2, 1, 16, rgb, {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xff, 0x01, 0x00, 0xff, 0x80, 0x7f}),
         2,
         {0x12, 0x56, 0x9a, 0xff, 0x00, 0x80}},
        {"rgba 16",
         fixture(1, 1, 16, PNG_COLOR_TYPE_RGB_ALPHA, {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0}),
         6,
         {0x12, 0x56, 0x9a, 0xde}},
        {"palette 8",
         with_palette(fixture(3, 1, 8, palette, {2, 0, 1})),
         2,
         {70, 80, 90, 10, 20, 30, 40, 50, 60}},
        {"palette 2",
         with_palette(fixture(3, 1, 2, palette, {0x84})),
         2,
         {70, 80, 90, 10, 20, 30, 40, 50, 60}},
        {"palette tRNS",
         with_palette(fixture(3, 1, 8, palette, {2, 0, 1}), {128, 0}),
         6,
         {70, 80, 90, 255, 10, 20, 30, 128, 40, 50, 60, 0}},
        {"rgb tRNS",
         with_trans_color(fixture(2, 1, 8, rgb, {40, 50, 60, 40, 50, 61}), 40, 50, 60),
         6,
         {40, 50, 60, 0, 40, 50, 61, 255}},
        {"grey 1", fixture(10, 1, 1, gray, {0xb3, 0x80}), 2, {255, 255, 255, 0,   0,   0,   255, 255,
                                                              255, 255, 255, 255, 0,   0,   0,   0,
                                                              0,   0,   255, 255, 255, 255, 255, 255,
                                                              255, 255, 255, 0,   0,   0}},
        {"grey 2", fixture(4, 1, 2, gray, {0x1b}), 2, {0, 0, 0, 85, 85, 85, 170, 170, 170, 255, 255, 255}},
        {"grey 4", fixture(3, 1, 4, gray, {0x07, 0xf0}), 2, {0, 0, 0, 119, 119, 119, 255, 255, 255}},
        {"grey 8", fixture(2, 1, 8, gray, {9, 200}), 2, {9, 9, 9, 200, 200, 200}},
        {"grey 16",
         fixture(2, 1, 16, gray, {0x12, 0x34, 0xab, 0xcd}),
         2,
         {0x12, 0x12, 0x12, 0xab, 0xab, 0xab}},
        {"grey 8 tRNS",
         with_trans_color(fixture(2, 1, 8, gray, {9, 200}), 9),
         6,
         {9, 9, 9, 0, 200, 200, 200, 255}},
        {"grey 2 tRNS",
         with_trans_color(fixture(4, 1, 2, gray, {0x1b}), 1),
         6,
         {0, 0, 0, 255, 85, 85, 85, 0, 170, 170, 170, 255, 255, 255, 255, 255}},
        {"grey alpha",
         fixture(2, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, {9, 100, 200, 50}),
         6,
         {9, 9, 9, 100, 200, 200, 200, 50}},
    };
}

// Every layout, stored plain and interlaced, read with and without the
// reader's own signature check.
TEST(ReadPNG, ExpandsEveryLayoutToEightBitRgbOrRgba)
{
    TempDir dir;
    for (const read_case& c : read_cases()) {
        for (bool interlaced : {false, true}) {
            for (bool signature : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (interlaced ? ", interlaced" : "")
                             + (signature ? ", signature checked" : ""));
                fixture_image image = c.image;
                image.interlaced = interlaced;
                write_fixture(dir / "in.png", image);
                check_png_signature = signature;
                decoded_image got = read_back(dir / "in.png");
                check_png_signature = false;
                EXPECT_EQ(got.width, image.width);
                EXPECT_EQ(got.height, image.height);
                EXPECT_EQ(got.bit_depth, 8);
                EXPECT_EQ(got.color_type, c.color_type);
                EXPECT_EQ(std::vector<unsigned char>(got.pixels, got.pixels + block_bytes(got)), c.pixels);
                free_image(got);
            }
        }
    }
}

} // namespace
