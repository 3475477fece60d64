// The segmented deflate behind the writer: any segment size and thread
// count gives one valid zlib stream holding exactly the image, joined from
// libdeflate's pieces, and a failed write at any point fails the whole write.
#include "pngio/parallel_deflate.h"
#include "pngio/png_read.h"
#include "pngio/png_write.h"
#include "pngtest/fixture_png.h"
#include "pngtest/png_chunks.h"
#include "testing/testsupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

namespace {

pixel_image image_of(const std::vector<unsigned char>& pixels, uint32_t width, uint32_t height, int channels)
{
    pixel_image image;
    EXPECT_EQ(make_image(image_format{width, height, 8, channels == 4 ? 6 : 2}, image), image_alloc::ok);
    std::copy(pixels.begin(), pixels.end(), image.pixels.get());
    return image;
}

// Pixels that repeat now and then, so that segments find matches in the
// dictionary they are given, mixed with noise that they cannot.
std::vector<unsigned char> patchy_pixels(uint32_t width, uint32_t height, int channels)
{
    std::vector<unsigned char> pixels = noise_pixels(width, height, channels, width * 31 + height);
    for (size_t i = 0; i < pixels.size(); i++)
        if (i / 40 % 3 != 0)
            pixels[i] = static_cast<unsigned char>(i % 7);
    return pixels;
}

std::string write_with(const temp_dir& dir, const std::vector<unsigned char>& pixels, uint32_t width,
                       uint32_t height, int channels, const deflate_plan& plan,
                       row_filter filter = row_filter::none)
{
    std::string path = dir / "out.png";
    FILE* file = fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    const pixel_image image = image_of(pixels, width, height, channels);
    png_status status = write_png(file, image, plan, filter);
    EXPECT_TRUE(status.ok()) << status.message;
    fclose(file);
    return read_file(path);
}

// The image as libpng decodes the file.
std::vector<unsigned char> decode_with_libpng(const std::string& path, int channels)
{
    FILE* file = fopen(path.c_str(), "rb");
    EXPECT_NE(file, nullptr);
    pixel_image image;
    EXPECT_TRUE(read_png(file, {}, image).ok());
    fclose(file);
    EXPECT_EQ(image.format.color_type, channels == 4 ? 6 : 2);
    return std::vector<unsigned char>(image.pixels.get(),
                                      image.pixels.get() + image.row_bytes * image.format.height);
}

struct segment_case {
    const char* name;
    uint32_t width, height;
    int channels;
    size_t segment_bytes;
};

// A 10-pixel RGB scanline is 31 bytes, so the third row ends at byte 93:
// just before a segment boundary at 94, on one at 93, just after one at 92.
const segment_case segment_cases[] = {
    {"row ends before boundary", 10, 40, 3, 94},
    {"row ends on boundary", 10, 40, 3, 93},
    {"row ends after boundary", 10, 40, 3, 92},
    {"RGBA rows longer than a segment", 100, 30, 4, 150},
    {"one column", 1, 3000, 4, 1000},
    {"one row", 3000, 1, 3, 1000},
    {"one row, one-byte segments", 40, 1, 4, 1},
    {"segments past the 32 KiB window", 300, 200, 4, 40000},
    {"incompressible segments", 0, 0, 4, 5000},
};

TEST(ParallelDeflate, AnySplitDecodesToTheSinglestreamPixels)
{
    temp_dir dir;
    for (const segment_case& c : segment_cases) {
        SCOPED_TRACE(c.name);
        uint32_t width = c.width ? c.width : 97, height = c.height ? c.height : 61;
        std::vector<unsigned char> pixels =
            c.width ? patchy_pixels(width, height, c.channels) : noise_pixels(width, height, c.channels, 8);
        std::string single = write_with(dir, pixels, width, height, c.channels, {1, SIZE_MAX});
        EXPECT_EQ(parse_png(single).chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
        EXPECT_EQ(unfiltered_pixels(parse_png(single)), pixels);

        size_t scanlines = (size_t(width) * c.channels + 1) * height;
        std::vector<std::string> idats((scanlines + c.segment_bytes - 1) / c.segment_bytes, "IDAT");
        idats.insert(idats.begin(), "IHDR");
        idats.push_back("IEND");
        std::string first;
        for (unsigned threads : {1u, 2u, 7u}) {
            SCOPED_TRACE(threads);
            std::string bytes =
                write_with(dir, pixels, width, height, c.channels, {threads, c.segment_bytes});
            // parse_png checks every CRC, one zlib stream ending with its
            // final block and its Adler-32, and the filter byte of each row.
            png_file parsed = parse_png(bytes);
            EXPECT_EQ(parsed.chunks, idats);
            EXPECT_EQ(parsed.zlib.substr(0, 2), "\x78\xDA");
            EXPECT_EQ(unfiltered_pixels(parsed), pixels);
            EXPECT_EQ(decode_with_libpng(dir / "out.png", c.channels), pixels);
            // Only the segment size shapes the file, never the thread count.
            if (first.empty())
                first = bytes;
            EXPECT_EQ(bytes, first);
        }
    }
}

// A surface that varies smoothly, where filtered rows beat plain ones.
std::vector<unsigned char> smooth_pixels(uint32_t width, uint32_t height, int channels)
{
    std::vector<unsigned char> pixels;
    for (uint32_t y = 0; y < height; y++)
        for (uint32_t x = 0; x < width; x++)
            for (int c = 0; c < channels; c++)
                pixels.push_back(static_cast<unsigned char>((x * x / 7 + y * 3 + x * y / 11) * (c + 1)));
    return pixels;
}

// Filtered rows: any filter type in any row, segments of Huffman codes
// alone or of matches, of filtered rows or of the rows as they are (noise),
// one stream whatever the thread count.
TEST(ParallelDeflate, FilteredRowsDecodeToThePixelsAtAnyThreadCount)
{
    temp_dir dir;
    const struct {
        const char* name;
        std::vector<unsigned char> pixels;
        uint32_t width, height;
        int channels;
        size_t segment_bytes;
    } cases[] = {
        {"smooth RGBA", smooth_pixels(120, 90, 4), 120, 90, 4, 5000},
        {"smooth RGB, one segment", smooth_pixels(33, 20, 3), 33, 20, 3, SIZE_MAX},
        {"noise RGB", noise_pixels(97, 61, 3, 4), 97, 61, 3, 4000},
        {"patchy RGBA", patchy_pixels(100, 80, 4), 100, 80, 4, 3000},
        {"one column", smooth_pixels(1, 500, 4), 1, 500, 4, 700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool smooth = std::string(c.name).find("smooth") == 0 || std::string(c.name) == "one column";
        std::string first;
        for (unsigned threads : {1u, 2u, 7u}) {
            SCOPED_TRACE(threads);
            std::string bytes = write_with(dir, c.pixels, c.width, c.height, c.channels,
                                           {threads, c.segment_bytes}, row_filter::automatic);
            // parse_png checks the CRCs and that the stream is whole.
            png_file parsed = parse_png(bytes);
            size_t stride = size_t(c.width) * c.channels + 1, filtered_rows = 0;
            for (size_t at = 0; at < parsed.scanlines.size(); at += stride)
                filtered_rows += parsed.scanlines[at] != 0;
            if (smooth) {
                EXPECT_GT(filtered_rows, 0u);
            }
            EXPECT_EQ(decode_with_libpng(dir / "out.png", c.channels), c.pixels);
            if (first.empty())
                first = bytes;
            EXPECT_EQ(bytes, first);
        }
        std::string plain =
            write_with(dir, c.pixels, c.width, c.height, c.channels, {1, c.segment_bytes}, row_filter::none);
        // Never larger than unfiltered rows: each segment may keep them.
        EXPECT_LE(first.size(), plain.size());
        if (smooth) {
            EXPECT_LT(first.size() * 2, plain.size());
        }
    }
}

// Small images of the kinds icons and sprites are: few colours in blocks,
// dithering, a dictionary of tiles. Whatever filtering saves or costs, the
// automatic choice is never larger than unfiltered rows, as each segment
// tries them deflated as the unfiltered stream has them.
TEST(ParallelDeflate, AutomaticFilteringIsNeverLargerThanNone)
{
    auto made = [](uint32_t w, uint32_t h, int channels, auto value) {
        std::vector<unsigned char> pixels;
        for (uint32_t y = 0; y < h; y++)
            for (uint32_t x = 0; x < w; x++)
                for (int c = 0; c < channels; c++)
                    pixels.push_back(static_cast<unsigned char>(value(x, y, c)));
        return pixels;
    };
    const std::vector<unsigned char> tiles = noise_pixels(8, 32, 4, 9);
    auto blocks = [](uint32_t x, uint32_t y, int c) { return ((x / 8 + y / 8) % 3) * 70 + c; };
    auto checkers = [](uint32_t x, uint32_t y, int c) { return (x + y) % 2 ? 200 + c : 30; };
    auto dither = [](uint32_t x, uint32_t y, int c) {
        return ((x * 5 + y * 3) % 7 < 3 ? 90 : 160) + c * (x % 3);
    };
    auto tiled = [&](uint32_t x, uint32_t y, int c) {
        return tiles[((x / 8 + y / 8) % 4 * 64 + y % 8 * 8 + x % 8) * 4 % tiles.size() + size_t(c)];
    };
    const struct {
        const char* name;
        uint32_t width, height;
        int channels;
        std::vector<unsigned char> pixels;
        size_t segment_bytes;
    } cases[] = {
        {"blocks", 32, 32, 4, made(32, 32, 4, blocks), SIZE_MAX},
        {"checkerboard", 48, 48, 3, made(48, 48, 3, checkers), SIZE_MAX},
        {"dither", 64, 40, 4, made(64, 40, 4, dither), SIZE_MAX},
        {"dither, segments", 64, 40, 4, made(64, 40, 4, dither), 1000},
        {"tiles, segments", 96, 64, 4, made(96, 64, 4, tiled), 3000},
    };
    temp_dir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string automatic = write_with(dir, c.pixels, c.width, c.height, c.channels,
                                                 {1, c.segment_bytes}, row_filter::automatic);
        const std::string none =
            write_with(dir, c.pixels, c.width, c.height, c.channels, {1, c.segment_bytes}, row_filter::none);
        EXPECT_LE(automatic.size(), none.size());
    }
}

// The file goes to a memory buffer of the given size with no stdio buffer in
// between, so a write past it fails at once.
png_status write_into(std::vector<char>& buffer, const pixel_image& image, const deflate_plan& plan)
{
    FILE* file = fmemopen(buffer.data(), buffer.size(), "wb");
    setvbuf(file, nullptr, _IONBF, 0);
    png_status status = write_png(file, image, plan);
    fclose(file);
    return status;
}

TEST(ParallelDeflate, WriteFailingAnywhereFailsWithLibpngsMessage)
{
    std::vector<unsigned char> pixels = noise_pixels(200, 150, 4, 3);
    const pixel_image image = image_of(pixels, 200, 150, 4);
    temp_dir dir;
    for (unsigned threads : {1u, 7u}) {
        const deflate_plan plan{threads, 8000};
        size_t file_size = write_with(dir, pixels, 200, 150, 4, plan).size();
        // In the signature, IHDR, the first, a middle and the last IDAT, IEND.
        for (size_t room :
             {size_t(5), size_t(20), size_t(5000), file_size / 2, file_size - 200, file_size - 5}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, room " + std::to_string(room));
            std::vector<char> buffer(room);
            png_status status = write_into(buffer, image, plan);
            EXPECT_EQ(status.failure, png_failure::libpng);
            EXPECT_EQ(status.message, "Write Error");
        }
    }
}

// The joining keeps what libdeflate gains: segments of the default size
// cost little against one whole-image stream.
TEST(ParallelDeflate, DefaultSegmentsStayCloseToOneStream)
{
    std::vector<unsigned char> pixels = patchy_pixels(1024, 1024, 4);
    temp_dir dir;
    size_t whole = write_with(dir, pixels, 1024, 1024, 4, {1, SIZE_MAX}).size();
    size_t segmented = write_with(dir, pixels, 1024, 1024, 4, {2, 0}).size();
    EXPECT_EQ(segment_bytes_for((1024 * 4 + 1) * 1024), size_t(524417));
    EXPECT_LT(double(segmented), double(whole) * 1.01);
}

TEST(ParallelDeflate, ThreadCountComesFromLcThreadsOrTheProcessors)
{
    unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    const struct {
        const char* value;
        unsigned threads;
    } cases[] = {{nullptr, processors},
                 {"1", 1},
                 {"7", 7},
                 {"0", 1},
                 {"", processors},
                 {"two", processors},
                 {"-3", processors},
                 {"3x", processors},
                 {"99999999999999999999999", 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            setenv("LC_THREADS", c.value, 1);
        else
            unsetenv("LC_THREADS");
        EXPECT_EQ(deflate_threads(), c.threads);
    }
    unsetenv("LC_THREADS");
}

} // namespace

namespace {

// The plan's format carries colour type and bit depth: 16-bit grey, whose
// samples go big-endian into the file, reads back (as 8-bit RGB) from the
// high bytes, split on several threads.
TEST(ParallelDeflate, WritesSixteenBitGrey)
{
    temp_dir dir;
    pixel_image image;
    ASSERT_EQ(make_image(image_format{300, 200, 16, 0}, image), image_alloc::ok);
    std::vector<unsigned char> expected;
    for (size_t i = 0; i < size_t(300) * 200; i++) {
        image.pixels[2 * i] = static_cast<unsigned char>(i * 13);
        image.pixels[2 * i + 1] = static_cast<unsigned char>(i);
        expected.insert(expected.end(), 3, static_cast<unsigned char>(i * 13));
    }
    FILE* file = fopen((dir / "grey.png").c_str(), "wb");
    ASSERT_TRUE(write_png(file, image, {3, 10000}).ok());
    fclose(file);
    png_file parsed = parse_png(read_file(dir / "grey.png"));
    EXPECT_EQ(parsed.bit_depth, 16);
    EXPECT_EQ(parsed.color_type, 0);
    EXPECT_EQ(parsed.scanlines.size(), size_t(200) * (600 + 1));
    EXPECT_EQ(decode_with_libpng(dir / "grey.png", 3), expected);
}

} // namespace
