// The slopes of a pixel in each encoding, and the figures of the tiling
// test, on pixel blocks in memory.
#include "heightmap/edges.h"
#include "heightmap/slopes.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

slope_source one_pixel(const unsigned char* pixel, slope_encoding encoding)
{
    return slope_source{1, 1, pixel, 3, 3, encoding};
}

TEST(HeightmapSlopes, OnePixelInEachEncoding)
{
    // (204, 128, 230) as gl: n = (0.60, 0.004, 0.80), slopes -0.75 and 0.00.
    const unsigned char normal[] = {204, 128, 230};
    const slope_source gl = one_pixel(normal, slope_encoding::normals_gl);
    EXPECT_NEAR(slope_x(gl, 0, 0), -0.75, 0.005);
    const slope_source dx = one_pixel(normal, slope_encoding::normals_dx);
    EXPECT_EQ(slope_x(dx, 0, 0), slope_x(gl, 0, 0));
    EXPECT_EQ(slope_y(dx, 0, 0), -slope_y(gl, 0, 0));

    const slope_source bytes = one_pixel(normal, slope_encoding::bytes);
    EXPECT_EQ(slope_x(bytes, 0, 0), 77);
    EXPECT_EQ(slope_y(bytes, 0, 0), 1);
}

// A rounding encoder's code c reads c / 127.5 - 1, but its flat 128 reads 0
// on red and green; a truncating encoder's reads (c + 0.5) / 127.5 - 1, so
// its flat 127 is 0, and 255 reads 1. The slopes are -nx / nz and ny / nz
// (gl), so 127.5 cancels out of them.
TEST(HeightmapSlopes, CodesReadByTheEncodersRounding)
{
    struct code_case {
        unsigned char pixel[3];
        normal_codes codes;
        double slope_x, slope_y;
    } cases[] = {
        {{204, 128, 230}, normal_codes::rounded, -76.5 / 102.5, 0},
        {{204, 128, 230}, normal_codes::truncated, -77.0 / 103, 1.0 / 103},
        {{128, 128, 255}, normal_codes::rounded, 0, 0},
        {{128, 128, 255}, normal_codes::truncated, -1 / 127.5, 1 / 127.5},
        {{127, 127, 255}, normal_codes::rounded, 0.5 / 127.5, -0.5 / 127.5},
        {{127, 127, 255}, normal_codes::truncated, 0, 0},
        {{127, 128, 254}, normal_codes::rounded, 0.5 / 126.5, 0},
        {{127, 128, 254}, normal_codes::truncated, 0, 1 / 127.0},
        {{255, 0, 255}, normal_codes::rounded, -1, -1},
        {{255, 0, 255}, normal_codes::truncated, -1, -127.0 / 127.5},
    };
    for (const code_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<int>(c.pixel, c.pixel + 3))
                     + (c.codes == normal_codes::rounded ? " rounded" : " truncated"));
        slope_source s = one_pixel(c.pixel, slope_encoding::normals_gl);
        s.codes = c.codes;
        EXPECT_NEAR(slope_x(s, 0, 0), c.slope_x, 1e-12);
        EXPECT_NEAR(slope_y(s, 0, 0), c.slope_y, 1e-12);
    }
}

// nz at or below 1/16, down to a normal pointing straight down, counts as
// 1/16: the steepest slope is 16 a pixel, never infinite.
TEST(HeightmapSlopes, LowNormalZIsClampedNotDividedBy)
{
    struct clamp_case {
        unsigned char blue;
        double slope_x;
    } cases[] = {{0, 16}, {127, 16}, {128, 16}, {135, 16}, {255, 1}};
    for (const clamp_case& c : cases) {
        SCOPED_TRACE(int(c.blue));
        const unsigned char pixel[] = {0, 255, c.blue}; // nx = -1, ny = 1
        const slope_source gl = one_pixel(pixel, slope_encoding::normals_gl);
        EXPECT_DOUBLE_EQ(slope_x(gl, 0, 0), c.slope_x);
        EXPECT_DOUBLE_EQ(slope_y(gl, 0, 0), c.slope_x);
    }
}

// Slope bytes of a width x height field h(x, y), wrapping around.
std::vector<unsigned char> wrapped_slopes(uint32_t w, uint32_t h, int (*height)(uint32_t, uint32_t))
{
    std::vector<unsigned char> bytes;
    for (uint32_t y = 0; y < h; y++)
        for (uint32_t x = 0; x < w; x++)
            bytes.insert(bytes.end(),
                         {static_cast<unsigned char>(127 + height(x, y) - height((x + w - 1) % w, y)),
                          static_cast<unsigned char>(127 + height(x, y) - height(x, (y + h - 1) % h)), 0});
    return bytes;
}

// The test goes by whether the slopes continue across the wrap-around
// edges, not by whether they add up to zero.
TEST(HeightmapSlopes, TilingFigures)
{
    // Any integer field read with its wrap-around steps continues.
    const auto bumpy = [](uint32_t x, uint32_t y) { return int((x * 7 + y * 13) % 11 + (x * y) % 5); };
    std::vector<unsigned char> tile = wrapped_slopes(20, 12, bumpy);
    slope_source s{20, 12, tile.data(), 60, 3, slope_encoding::bytes};
    tiling_figures f = MeasureTiling(s);
    EXPECT_DOUBLE_EQ(f.noise2, 1.0 / 12);
    EXPECT_TRUE(SlopesTile(s));

    // A plane rising 3 a pixel to the right, its step at x = 0 the same: a
    // texture that tiles on a slope, though every row adds up to 60. No
    // step changes anywhere.
    std::vector<unsigned char> plane;
    for (uint32_t y = 0; y < 12; y++)
        for (uint32_t x = 0; x < 20; x++)
            plane.insert(plane.end(), {130, 127, 0});
    s.pixels = plane.data();
    f = MeasureTiling(s);
    EXPECT_DOUBLE_EQ(f.column_ratio, 0);
    EXPECT_DOUBLE_EQ(f.row_ratio, 0);
    EXPECT_TRUE(SlopesTile(s));

    // The same with a flat step at x = 0: the slope changes by 3 from the
    // last column to the first, and inside only from column 0 to 1, 1 of 19
    // lines, under the 99th percentile: 9 over the floor of 1 / 6.
    for (uint32_t y = 0; y < 12; y++)
        plane[size_t(y) * 60] = 127;
    f = MeasureTiling(s);
    EXPECT_DOUBLE_EQ(f.column_ratio, 54);
    EXPECT_DOUBLE_EQ(f.row_ratio, 0);
    EXPECT_FALSE(SlopesTile(s));
}

} // namespace
