// ModifyImage and readimg of the channel pattern tool, on blocks in memory.
#include "../output_pixel.h"
#include "swizzle/swizzle.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

using bytes = std::vector<unsigned char>;

// Runs ModifyImage with pattern text on blocks of exactly the source's size,
// so that a read past a pixel or the block shows up under the sanitizer.
bytes swizzle_of(uint32_t width, uint32_t height, int channels, const bytes& source, const char* text)
{
    auto block = static_cast<unsigned char*>(malloc(source.size()));
    memcpy(block, source.data(), source.size());
    std::vector<unsigned char*> rows;
    // ModifyImage takes its source as row pointers, as libpng does, but writes to one contiguous
    // block; each row starts width * channels bytes after the one before.
    for (uint32_t y = 0; y < height; y++)
        rows.push_back(block + size_t(y) * width * channels);
    auto out = static_cast<unsigned char*>(malloc(source.size()));
    pattern_codes pattern = {};
    memcpy(pattern, text, strnlen(text, sizeof pattern));
    convert_pattern(pattern);
    // The alpha argument counts only as zero or not, choosing 3 or 4 bytes a pixel.
    ModifyImage(width, height, 8, channels == 4 ? 4 : 0, rows.data(), out, pattern);
    bytes result(out, out + source.size());
    free(out);
    free(block);
    return result;
}

TEST(SwizzleModifyImage, OnePixelPatterns)
{
    // In the last case a asks for an alpha the source lacks and gets 255, A inverts that to 0, and
    // r copies 10.
    struct pixel_case {
        bytes source;
        const char* pattern;
        bytes result;
    } cases[] = {
        {{10, 20, 30, 200}, "rgba", {10, 20, 30, 200}},
        {{10, 20, 30, 200}, "bgrA", {30, 20, 10, 55}},
        {{10, 20, 30, 200}, "RGBA", {245, 235, 225, 55}},
        {{10, 20, 30, 200}, "xyzw", {10, 10, 10, 10}},
        {{10, 20, 30, 200}, "gb", {20, 30, 10, 10}},
        {{10, 20, 30, 200}, "rrrr", {10, 10, 10, 10}},
        {{10, 20, 30}, "Gbrx", {235, 30, 10}},
        {{10, 20, 30}, "rgbA", {10, 20, 30}},
        {{10, 20, 30}, "RGBA", {245, 235, 225}},
        // No alpha in the source: it reads as opaque.
        {{10, 20, 30}, "aAr", {255, 0, 10}},
    };
    for (const pixel_case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " on " + std::to_string(c.source.size()) + " channels");
        EXPECT_EQ(swizzle_of(1, 1, int(c.source.size()), c.source, c.pattern), c.result);
    }
}

TEST(SwizzleModifyImage, EveryPixelOfLargerImages)
{
    // Two rows, so a wrong row stride shows: with bAr the second row's first pixel, 10 11 12, must
    // give 12 0 10.
    bytes rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    EXPECT_EQ(swizzle_of(3, 2, 3, rgb, "bAr"),
              (bytes{3, 0, 1, 6, 0, 4, 9, 0, 7, 12, 0, 10, 15, 0, 13, 18, 0, 16}));
    bytes rgba = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The first pixel 1 2 3 4 gives alpha 4, green 2, inverted blue 255 - 3 = 252 and red 1. Red
    // is read last, after its place in the output has been filled.
    EXPECT_EQ(swizzle_of(2, 2, 4, rgba, "agBr"),
              (bytes{4, 2, 252, 1, 8, 6, 248, 5, 12, 10, 244, 9, 16, 14, 240, 13}));
}

TEST(SwizzleReadimg, AddressesPixelsAndRefusesNegativeCoordinates)
{
    // Pixel (2, 1) in rows of 3 has index 2 + 1 * 3 = 5, so it starts at byte 15, the last pixel
    // of the 18 bytes. Only addresses are computed, so the block needs no contents.
    unsigned char block[3 * 6];
    EXPECT_EQ(readimg(block, 2, 1, 3, 3), block + 3 * 5);
    // The refusal is printed with puts, which adds the newline expected below.
    testing::internal::CaptureStdout();
    EXPECT_EQ(readimg(block, 0, -1, 3, 3), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error\n");
}

} // namespace
