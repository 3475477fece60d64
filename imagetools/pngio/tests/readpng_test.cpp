// Reading: every PNG layout comes back as 8-bit RGB or RGBA pixels, whole
// or row by row, and a bad file is a status, never the end of the process.
#include "pngio/png_read.h"
#include "read_warnings.h"
#include "pngtest/fixture_png.h"
#include "testing/testsupport.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace {

// Writes small PNG files with known samples into a temporary directory, reads them back whole or
// through open, read rows and close, and compares pixels, format and status with what is expected.
// One table pairs stored layouts with the colour type and bytes they expand to, and the builders
// below fill it. Damaged, truncated and foreign files are checked by failure kind, message and the
// details that tell a system error from bad contents. The last test needs no file: it checks which
// warnings count as being about a dropped chunk.
struct read_case {
    const char* name;
    fixture_image image;
    int color_type;                    // expected after reading
    std::vector<unsigned char> pixels; // expected after reading
};

// The data is what the file stores, not one byte per sample: below 8 bits the samples are packed
// from the high bit down, and 16-bit samples are two bytes, high byte first. Ten 1-bit grey pixels
// therefore take two bytes, the last six bits being padding.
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

// Alpha may be shorter than the palette, since tRNS covers the first entries and the rest are
// opaque. With {128, 0}, index 0 gets 128, index 1 gets 0 and index 2 gets 255.
fixture_image with_palette(fixture_image image, std::vector<unsigned char> alpha = {})
{
    image.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    image.palette_alpha = std::move(alpha);
    return image;
}

// The colour is given at the file's own bit depth, before any expansion: for 2-bit grey, 1 means
// the sample that later reads as 85.
fixture_image with_trans_color(fixture_image image, png_uint_16 grey_or_red, png_uint_16 green = 0,
                               png_uint_16 blue = 0)
{
    image.has_trans_color = true;
    // Grey and red take the same argument so that one helper serves both grey and RGB images; a
    // grey caller leaves green and blue at 0.
    image.trans_color.gray = grey_or_red;
    image.trans_color.red = grey_or_red;
    image.trans_color.green = green;
    image.trans_color.blue = blue;
    return image;
}

// Reads path whole with the library's reader.
pixel_image read_back(const std::string& path, bool check_signature)
{
    pixel_image image;
    FILE* file = fopen(path.c_str(), "rb");
    EXPECT_NE(file, nullptr);
    png_read_options options;
    options.check_signature = check_signature;
    png_status status = read_png(file, options, image);
    fclose(file);
    // ASSERT_TRUE returns without a value and so cannot be used in a function that returns an
    // image; EXPECT_TRUE records the failure and lets the caller's comparisons run.
    EXPECT_TRUE(status.ok()) << status.message;
    return image;
}

// Copies row_bytes for each row, so comparing the result with an expected list also checks that
// rows carry no padding. At 16 bits row_bytes covers two bytes per sample.
std::vector<unsigned char> pixels_of(const pixel_image& image)
{
    return std::vector<unsigned char>(image.pixels.get(),
                                      image.pixels.get() + image.row_bytes * image.format.height);
}

std::vector<read_case> read_cases()
{
    const int gray = PNG_COLOR_TYPE_GRAY, rgb = PNG_COLOR_TYPE_RGB;
    const int palette = PNG_COLOR_TYPE_PALETTE;
    // 9 x 7 RGBA pixels that must come back unchanged, so the same vector serves as both input and
    // expectation.
    std::vector<unsigned char> noise = noise_pixels(9, 7, 4, 1);
    // Reducing 16 bits keeps the high byte without rounding: 0x00ff gives 0x00, where scaling
    // would give 1. Smaller grey samples are spread over 0 to 255: 0x1b holds 0, 1, 2, 3, which
    // times 85 gives 0, 85, 170, 255, and a 4-bit 7 times 17 gives 119. The 2-bit palette byte
    // 0x84 holds indices 2, 0, 1 and two bits of padding. A tRNS chunk turns the result into RGBA,
    // with alpha 0 only where the whole colour matches: 40, 50, 61 stays opaque beside 40, 50, 60.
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
    temp_dir dir;
    for (const read_case& c : read_cases()) {
        for (bool interlaced : {false, true}) {
            for (bool signature : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (interlaced ? ", interlaced" : "")
                             + (signature ? ", signature checked" : ""));
                // The case is const and used four times, so the interlace flag is set on a copy.
                // Interlacing changes only the stored order, hence the same expected pixels.
                fixture_image image = c.image;
                image.interlaced = interlaced;
                write_fixture(dir / "in.png", image);
                pixel_image got = read_back(dir / "in.png", signature);
                EXPECT_EQ(got.format.width, image.width);
                EXPECT_EQ(got.format.height, image.height);
                EXPECT_EQ(got.format.bit_depth, 8);
                EXPECT_EQ(got.format.color_type, c.color_type);
                EXPECT_EQ(pixels_of(got), c.pixels);
            }
        }
    }
}

// Asked to keep 16 bits, a 16-bit file reads as 16-bit RGB or RGBA, the
// samples big-endian as stored (grey made RGB); an 8-bit file is as ever.
TEST(ReadPNG, SixteenBitsKeptWhenAsked)
{
    temp_dir dir;
    // The last case shows that the option only keeps depth and never adds it: an 8-bit file still
    // reports 8 bits and one byte per sample.
    const struct {
        const char* name;
        fixture_image image;
        int bit_depth, color_type;
        std::vector<unsigned char> pixels;
    } cases[] = {
        {"rgba 16",
         fixture(1, 1, 16, PNG_COLOR_TYPE_RGB_ALPHA, {1, 2, 3, 4, 5, 6, 7, 8}),
         16,
         6,
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"grey 16",
         fixture(2, 1, 16, PNG_COLOR_TYPE_GRAY, {0x12, 0x34, 0xab, 0xcd}),
         16,
         2,
         {0x12, 0x34, 0x12, 0x34, 0x12, 0x34, 0xab, 0xcd, 0xab, 0xcd, 0xab, 0xcd}},
        {"rgb 8", fixture(1, 1, 8, PNG_COLOR_TYPE_RGB, {9, 8, 7}), 8, 2, {9, 8, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_fixture(dir / "in.png", c.image);
        FILE* file = fopen((dir / "in.png").c_str(), "rb");
        ASSERT_NE(file, nullptr);
        png_read_options options;
        options.keep_16 = true;
        pixel_image got;
        const png_status status = read_png(file, options, got);
        fclose(file);
        ASSERT_TRUE(status.ok()) << status.message;
        EXPECT_EQ(got.format.bit_depth, c.bit_depth);
        EXPECT_EQ(got.format.color_type, c.color_type);
        // Two grey pixels become 12 bytes here: each two-byte sample is repeated for red, green
        // and blue.
        EXPECT_EQ(pixels_of(got), c.pixels);
    }
}

// Row by row gives the same rows as the whole image, and says so when the
// file is interlaced, whose rows come only whole.
TEST(ReadPNG, RowByRowReadsTheSameRows)
{
    temp_dir dir;
    std::vector<unsigned char> noise = noise_pixels(37, 23, 4, 9);
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced);
        fixture_image image = fixture_8bit(37, 23, 4, noise);
        image.interlaced = interlaced;
        write_fixture(dir / "in.png", image);
        FILE* file = fopen((dir / "in.png").c_str(), "rb");
        png_read_stream stream;
        image_format format;
        // Opening reads the header, so the format and the interlace flag are known before any row
        // is asked for.
        ASSERT_TRUE(png_open_read(file, {}, stream, format).ok());
        EXPECT_EQ(png_read_interlaced(stream), interlaced);
        if (!interlaced) {
            std::vector<unsigned char> rows(noise.size());
            // Five rows in one call, then single rows, show that each call goes on where the last
            // one stopped. A row is 37 * 4 = 148 bytes, so row 5 lands at offset 740.
            ASSERT_TRUE(png_read_rows(stream, rows.data(), 5).ok());
            for (uint32_t y = 5; y < 23; y++)
                ASSERT_TRUE(png_read_rows(stream, rows.data() + y * 37 * 4, 1).ok());
            EXPECT_TRUE(png_close_read(stream).ok());
            EXPECT_EQ(rows, noise);
        } else {
            std::vector<unsigned char> row(37 * 4);
            // The refusal has its own failure kind, layout, so a caller can tell a file that must
            // be read whole from a damaged one.
            EXPECT_EQ(png_read_rows(stream, row.data(), 1).failure, png_failure::layout);
        }
        fclose(file);
    }
}

// A PNG cut short, or with a bad CRC in its image data, fails where the
// damage is met: the header reads, the rows before it read, then a status.
TEST(ReadPNG, DamageFoundHalfWayIsAStatus)
{
    temp_dir dir;
    write_fixture(dir / "good.png", fixture_8bit(64, 64, 4, noise_pixels(64, 64, 4, 4)));
    std::string good = read_file(dir / "good.png");
    std::string corrupt = good;
    // Noise hardly compresses, so the middle of the file falls inside the image data. The length
    // stays the same, which leaves the chunk layout intact and only the checksum wrong.
    corrupt[good.size() / 2] ^= 0x55;
    // Dropping the last 12 bytes removes exactly the IEND chunk: 4 bytes of length, 4 of type and
    // 4 of CRC, with no data. The image data is then complete and only the end of the file is
    // missing.
    const struct {
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"truncated", good.substr(0, good.size() / 2), "Read Error"},
        {"corrupt", corrupt, "IDAT: CRC error"},
        {"no end", good.substr(0, good.size() - 12), "Read Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(dir / "in.png", c.bytes);
        FILE* file = fopen((dir / "in.png").c_str(), "rb");
        png_read_stream stream;
        image_format format;
        ASSERT_TRUE(png_open_read(file, {}, stream, format).ok());
        std::vector<unsigned char> row(64 * 4);
        png_status status;
        // The loop stops at the first failure so that a later call cannot replace the status being
        // tested.
        for (uint32_t y = 0; y < 64 && status.ok(); y++)
            status = png_read_rows(stream, row.data(), 1);
        // Closing is part of the check: with only IEND missing every row can be read, and the
        // fault shows when the rest of the file is read.
        if (status.ok())
            status = png_close_read(stream);
        fclose(file);
        EXPECT_EQ(status.failure, png_failure::libpng);
        EXPECT_EQ(status.message, c.message);
    }
}

TEST(ReadPNG, SignatureCheckIsAnOption)
{
    temp_dir dir;
    write_file(dir / "in.png", "hello, world\n");
    FILE* file = fopen((dir / "in.png").c_str(), "rb");
    pixel_image image;
    png_read_options options;
    options.check_signature = true;
    png_status checked = read_png(file, options, image);
    EXPECT_EQ(checked.failure, png_failure::not_png);
    // The two messages differ only in their first letter: small "n" from the reader's own check,
    // capital "N" from libpng. The comparison must stay case-sensitive to tell them apart.
    EXPECT_EQ(checked.message, "not a PNG file");
    // The first read has already taken bytes from the file; without going back, the second would
    // not start at the same text.
    rewind(file);
    png_status unchecked = read_png(file, {}, image);
    EXPECT_EQ(unchecked.failure, png_failure::libpng);
    EXPECT_EQ(unchecked.message, "Not a PNG file");
    fclose(file);
}

// What the tools need to name the cause after libpng's line: whether the
// system failed the read (its errno), and whether the file ended or went
// wrong within the signature.
TEST(ReadPNG, FailureTellsWhetherTheSystemOrTheSignatureFailed)
{
    temp_dir dir;
    write_fixture(dir / "good.png", fixture_8bit(8, 8, 3, noise_pixels(8, 8, 3, 1)));
    const std::string good = read_file(dir / "good.png");
    // A directory opens for reading on Linux but every read from it fails with EISDIR, which gives
    // a system read error without faulty hardware.
    mkdir((dir / "directory").c_str(), 0755);
    const struct {
        const char* name;
        std::string bytes; // the directory itself when null
        bool check_signature;
        png_failure failure;
        std::string message;
        // Zero means the system reported no error and the file simply ended or held the wrong
        // bytes.
        int error_number;
        // The signature is 8 bytes: a file of 5 ends within it, while one of exactly 8 has passed
        // it and fails at the first chunk.
        bool in_signature;
    } cases[] = {
        {"directory", "", false, png_failure::libpng, "Read Error", EISDIR, true},
        {"directory, signature checked", "", true, png_failure::not_png, "not a PNG file", EISDIR, false},
        {"empty", "", false, png_failure::libpng, "Read Error", 0, true},
        {"start of a signature", good.substr(0, 5), false, png_failure::libpng, "Read Error", 0, true},
        {"text", "hello, world\n", false, png_failure::libpng, "Not a PNG file", 0, true},
        {"signature alone", good.substr(0, 8), false, png_failure::libpng, "Read Error", 0, false},
        {"cut short", good.substr(0, good.size() - 20), false, png_failure::libpng, "Read Error", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name, not its bytes, selects the directory, as "empty" has no bytes either
        // but needs a real empty file. A new case whose name starts with "directory" would have
        // its bytes ignored.
        const bool directory = std::string(c.name).find("directory") == 0;
        if (!directory)
            write_file(dir / "in.png", c.bytes);
        FILE* file = fopen((dir / (directory ? "directory" : "in.png")).c_str(), "rb");
        ASSERT_NE(file, nullptr);
        pixel_image image;
        png_read_options options;
        options.check_signature = c.check_signature;
        png_status status = read_png(file, options, image);
        fclose(file);
        EXPECT_EQ(status.failure, c.failure);
        EXPECT_EQ(status.message, c.message);
        // Successful calls do not clear errno, so the cases expecting 0 that run after the
        // directory ones also guard against reporting a stale value.
        EXPECT_EQ(status.error_number, c.error_number);
        EXPECT_EQ(status.in_signature, c.in_signature);
    }
}

} // namespace

namespace {

TEST(ReadWarnings, OnlyThoseAboutDroppedChunksAreLeftOut)
{
    // A warning counts when it starts with a four-letter ancillary chunk name, small first letter,
    // and a colon. IDAT and PLTE are critical, and tRNS is kept out though ancillary because it
    // changes the pixels' alpha. The last entries test the shape: a name without a colon, a
    // three-letter name and an empty message must all give false.
    const struct {
        const char* message;
        bool dropped;
    } cases[] = {
        {"iCCP: known incorrect sRGB profile", true},
        {"gAMA: invalid", true},
        {"tEXt: CRC error", true},
        {"tRNS: invalid", false},
        {"IDAT: Too much image data", false},
        {"PLTE: invalid", false},
        {"Interlace handling should be turned on when using png_read_image", false},
        {"iCCP", false},
        {"iCC: x", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(warning_about_dropped_chunk(c.message), c.dropped) << c.message;
}

} // namespace
