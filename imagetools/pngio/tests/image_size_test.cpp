// Checked image sizes: no product may wrap, absurd images are refused.
#include "pngio/image_size.h"

#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The size checks are run on both sides of the pixel limit and of size_t's range, first for the
// calculation alone and then for the two allocators, whose message and null result are both
// compared. The limit counts pixels, not bytes: 32768 x 32768 is 2^30 pixels and passes, while one
// more row fails even at one byte per pixel.
TEST(ImageBytes, AcceptsUpToTheLimitAndRefusesBeyond)
{
    struct size_case {
        uint32_t width, height;
        size_t bytes_per_pixel;
        bool ok;
        size_t bytes;
    } cases[] = {
        {1, 1, 3, true, 3},
        {4096, 4096, 4, true, size_t(64) << 20},
        {32768, 32768, 4, true, size_t(4) << 30},
        {32768, 32769, 1, false, 0},
        {100000, 100000, 4, false, 0},
        {UINT32_MAX, UINT32_MAX, 4, false, 0},
        {1, 1, SIZE_MAX, true, SIZE_MAX},
        {2, 1, SIZE_MAX, false, 0},
    };
    for (const size_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        size_t bytes = 0;
        EXPECT_EQ(image_bytes(c.width, c.height, c.bytes_per_pixel, bytes), c.ok);
        // A refused size has no byte count to compare.
        if (c.ok) {
            EXPECT_EQ(bytes, c.bytes);
        }
    }
}

TEST(AllocImage, RefusesAHugeImageWithItsSize)
{
    testing::internal::CaptureStderr();
    void* block = alloc_image(100000, 100000, 4);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Image too large: 100000 x 100000 pixels\n");
    EXPECT_EQ(block, nullptr);
}

TEST(AllocArray, ReportsAnOverflowingCountAsOutOfMemory)
{
    testing::internal::CaptureStderr();
    // The product exceeds size_t, so it must be caught before any allocation is tried with a
    // wrapped size.
    void* block = alloc_array(SIZE_MAX / 2, 8);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Out of memory\n");
    EXPECT_EQ(block, nullptr);
}

} // namespace
