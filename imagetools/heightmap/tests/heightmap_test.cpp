// ModifyImage and readimg of the height map tool, on pixel blocks in memory.
#include "heightmap/heightmap.h"
#include "../readimg.h"
#include "worked_example.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

using bytes = std::vector<unsigned char>;

// Runs ModifyImage on a source of exactly width x height pixels (3 or 4
// bytes each), in blocks of exactly the right size so that any access
// outside them shows up under the address sanitizer.
bytes heightmap_of(uint32_t width, uint32_t height, int channels, const bytes& source)
{
    auto block = static_cast<unsigned char*>(malloc(source.size()));
    memcpy(block, source.data(), source.size());
    std::vector<unsigned char*> rows;
    for (uint32_t y = 0; y < height; y++)
        rows.push_back(block + size_t(y) * width * channels);
    auto out = static_cast<unsigned char*>(malloc(size_t(width) * height * 4));
    EXPECT_TRUE(ModifyImage(width, height, 8, channels == 4 ? 4 : 0, rows.data(), out));
    bytes result(out, out + size_t(width) * height * 4);
    free(out);
    free(block);
    return result;
}

TEST(HeightmapModifyImage, WorkedExample)
{
    EXPECT_EQ(heightmap_of(3, 2, 3, worked_source), worked_result);
}

TEST(HeightmapModifyImage, SourceAlphaIsIgnored)
{
    bytes rgba;
    for (size_t i = 0; i < worked_source.size(); i += 3) {
        rgba.insert(rgba.end(), worked_source.begin() + i, worked_source.begin() + i + 3);
        rgba.push_back(static_cast<unsigned char>(i * 40));
    }
    EXPECT_EQ(heightmap_of(3, 2, 4, rgba), worked_result);
}

// Bytes that no height depends on: red and green of (0, 0), green of the
// first row, red of the first column. Changing them changes only the copies.
TEST(HeightmapModifyImage, BytesOutsideTheIntegrationOnlyReachTheCopies)
{
    bytes source = worked_source;
    source[0] = 0;   // red of (0, 0)
    source[1] = 255; // green of (0, 0)
    source[4] = 3;   // green of (1, 0)
    source[7] = 250; // green of (2, 0)
    source[9] = 1;   // red of (0, 1)
    bytes expected = worked_result;
    expected[3] = 0;
    expected[1] = 255;
    expected[5] = 3;
    expected[9] = 250;
    expected[15] = 1;
    EXPECT_EQ(heightmap_of(3, 2, 3, source), expected);
}

TEST(HeightmapModifyImage, SmallAndFlatImages)
{
    struct small_case {
        const char* name;
        uint32_t width, height;
        bytes source, result;
    } cases[] = {
        {"1 x 1", 1, 1, {200, 10, 5}, {127, 10, 5, 200}},
        {"flat",
         2,
         2,
         {127, 127, 1, 127, 127, 2, 127, 127, 3, 127, 127, 4},
         {127, 127, 1, 127, 127, 127, 2, 127, 127, 127, 3, 127, 127, 127, 4, 127}},
        // One row: only red counts. Heights 0, 10, 0.
        {"one row", 3, 1, {9, 0, 0, 137, 255, 0, 117, 0, 0}, {0, 0, 0, 9, 255, 255, 0, 137, 0, 0, 0, 117}},
        // One column: only green counts. Heights 0, -20, 0.
        {"one column",
         1,
         3,
         {0, 9, 0, 255, 107, 0, 0, 147, 0},
         {255, 9, 0, 0, 0, 107, 0, 255, 255, 147, 0, 0}},
    };
    for (const small_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(heightmap_of(c.width, c.height, 3, c.source), c.result);
    }
}

// Over a long row the halved fractions of the heights outgrow a float, so
// keeping the heights in double would move pixel (32, 1) from 191 to 190.
TEST(HeightmapModifyImage, HeightsFollowSinglePrecision)
{
    const bytes red = {127, 126, 127, 127, 127, 127, 128, 127, 127, 126, 255, 0,   255, 255, 255,
                       127, 127, 0,   255, 0,   0,   0,   255, 255, 0,   128, 126, 126, 0,   255,
                       255, 127, 255, 255, 0,   0,   255, 126, 126, 127, 128, 255, 128, 127, 127,
                       255, 0,   126, 128, 0,   255, 126, 255, 255, 126, 128, 128, 255, 128, 0,
                       128, 128, 127, 0,   127, 128, 255, 255, 0,   128, 128, 128};
    const bytes green = {127, 0,   128, 255, 127, 128, 127, 128, 128, 255, 127, 126, 128, 126, 0,
                         128, 0,   255, 0,   255, 127, 128, 127, 127, 128, 127, 0,   127, 126, 127,
                         0,   0,   128, 127, 126, 0,   0,   255, 0,   126, 127, 128, 126, 255, 126,
                         128, 0,   128, 255, 0,   128, 127, 255, 126, 126, 0,   0,   255, 0,   127,
                         126, 127, 127, 128, 255, 128, 127, 126, 255, 0,   255, 127};
    const bytes heights = {50,  49,  49,  49,  49,  49,  50,  50,  50,  49,  100, 50,  100, 151, 202,
                           202, 202, 152, 202, 152, 102, 51,  102, 153, 102, 103, 102, 102, 52,  102,
                           153, 153, 204, 255, 204, 154, 0,   50,  24,  37,  43,  72,  61,  81,  65,
                           83,  41,  45,  99,  75,  164, 183, 243, 222, 212, 157, 104, 129, 90,  96,
                           99,  101, 102, 77,  90,  96,  150, 177, 191, 198, 226, 190};
    bytes source, expected;
    for (size_t i = 0; i < red.size(); i++) {
        source.insert(source.end(), {red[i], green[i], 255});
        expected.insert(expected.end(), {heights[i], green[i], 255, red[i]});
    }
    EXPECT_EQ(heightmap_of(36, 2, 3, source), expected);
}

TEST(HeightmapReadimg, AddressesPixelsAndHeightsAndRefusesNegativeCoordinates)
{
    unsigned char block[4 * 6];
    float field[6];
    EXPECT_EQ(readimg(block, 2, 1, 3), block + 4 * 5);
    EXPECT_EQ(readimg(field, 2, 1, 3), field + 5);

    testing::internal::CaptureStdout();
    EXPECT_EQ(readimg(block, -1, 0, 3), nullptr);
    EXPECT_EQ(readimg(field, 0, -1, 3), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error\nerror\n");
}

} // namespace
