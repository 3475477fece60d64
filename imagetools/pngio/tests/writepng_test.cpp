// WritePNG and ReadPNG, the tools' classic entry points: unfiltered 8-bit
// RGB or RGBA with no ancillary chunks, the pixels freed only when written.
#include "toolio/pngio_shims.h"
#include "pngtest/fixture_png.h"
#include "pngtest/png_chunks.h"
#include "testing/testsupport.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace {

unsigned char* malloc_copy(const std::vector<unsigned char>& pixels)
{
    auto block = static_cast<unsigned char*>(malloc(pixels.size()));
    memcpy(block, pixels.data(), pixels.size());
    return block;
}

// A smooth gradient: the kind of image libpng's own filter choice would
// store with Sub, Up or Paeth rows.
std::vector<unsigned char> gradient(uint32_t width, uint32_t height, int channels)
{
    std::vector<unsigned char> pixels;
    for (uint32_t y = 0; y < height; y++)
        for (uint32_t x = 0; x < width; x++)
            for (int c = 0; c < channels; c++)
                pixels.push_back(static_cast<unsigned char>(x * 3 + y * 5 + c * 40));
    return pixels;
}

TEST(WritePNG, StoresUnfilteredRowsInHeaderDataAndEndOnly)
{
    temp_dir dir;
    for (int channels : {3, 4}) {
        SCOPED_TRACE(channels);
        std::vector<unsigned char> pixels = gradient(61, 17, channels);
        FILE* file = fopen((dir / "out.png").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(WritePNG(file, malloc_copy(pixels), 61, 17, 8, channels == 4 ? PNG_HAS_ALPHA : 0), 1);
        fclose(file);

        png_file written = parse_png(read_file(dir / "out.png"));
        EXPECT_EQ(written.chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
        EXPECT_EQ(written.width, 61u);
        EXPECT_EQ(written.height, 17u);
        EXPECT_EQ(written.bit_depth, 8);
        EXPECT_EQ(written.color_type, channels == 4 ? 6 : 2);
        EXPECT_EQ(written.interlace, 0);
        EXPECT_EQ(unfiltered_pixels(written), pixels);
        // The zlib header's level field says "maximum compression".
        EXPECT_EQ(static_cast<unsigned char>(written.zlib.at(1)) >> 6, 3);
    }
}

TEST(WritePNG, FailedWriteReturnsZeroAndKeepsPixels)
{
    // Larger than the stream's buffer, so the failure reaches libpng.
    std::vector<unsigned char> pixels = noise_pixels(200, 200, 4, 7);
    unsigned char* block = malloc_copy(pixels);
    FILE* full = fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    testing::internal::CaptureStderr();
    int result = WritePNG(full, block, 200, 200, 8, PNG_HAS_ALPHA);
    std::string err = testing::internal::GetCapturedStderr();
    fclose(full);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(err, "libpng error: Write Error\n");
    EXPECT_EQ(std::vector<unsigned char>(block, block + pixels.size()), pixels);
    free(block);
}

} // namespace

// Long, narrow images within the pixel cap go through, whichever side is
// past libpng's default limit of a million pixels.
TEST(WritePNG, LongNarrowImagesRoundTrip)
{
    temp_dir dir;
    const uint32_t sizes[][2] = {{1500000, 1}, {1, 1500000}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]));
        std::vector<unsigned char> pixels(size_t(size[0]) * size[1] * 3);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<unsigned char>(i * 7);
        FILE* out = fopen((dir / "long.png").c_str(), "wb");
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(WritePNG(out, malloc_copy(pixels), size[0], size[1], 8, 0), 1);
        fclose(out);
        FILE* in = fopen((dir / "long.png").c_str(), "rb");
        ASSERT_NE(in, nullptr);
        uint32_t width = 0, height = 0;
        int bit_depth = 0, color_type = 0;
        unsigned char** rows = nullptr;
        unsigned char* read = ReadPNG(in, width, height, bit_depth, color_type, rows);
        fclose(in);
        EXPECT_EQ(width, size[0]);
        EXPECT_EQ(height, size[1]);
        EXPECT_EQ(std::vector<unsigned char>(read, read + pixels.size()), pixels);
        free(rows);
        free(read);
    }
}
