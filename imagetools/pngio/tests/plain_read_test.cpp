// The plain reader against libpng: the same pixels for every plain file,
// and every other file, or any fault, left to libpng with the bytes it
// took, so that libpng's status and message are what they would have been.
#include "pngio/plain_read.h"
#include "pngio/png_read.h"
#include "pngtest/fixture_png.h"
#include "testing/testsupport.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

using bytes = std::vector<unsigned char>;

std::string be32(uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string chunk(const std::string& type, const std::string& data)
{
    std::string body = type + data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    return be32(uint32_t(data.size())) + body + be32(uint32_t(crc));
}

std::string zlib_of(const std::string& scanlines)
{
    uLongf size = compressBound(uLong(scanlines.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(scanlines.data()),
              uLong(scanlines.size()), 9);
    out.resize(size);
    return out;
}

// zlib_of(lines) with its header declaring a window of 256 bytes.
std::string small_window(const std::string& lines)
{
    std::string z = zlib_of(lines);
    const unsigned cmf = 0x08, flg = unsigned(z[1]) & 0xe0;
    z[0] = char(cmf);
    z[1] = char(flg + 31 - (cmf * 256 + flg) % 31);
    return z;
}

// A zlib stream of lines padded with empty stored blocks to about size
// bytes: sound, and longer than any encoder would make it.
std::string padded_zlib(const std::string& lines, size_t size)
{
    z_stream z{};
    deflateInit(&z, 9);
    std::string out(deflateBound(&z, uLong(lines.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(lines.data()));
    z.avail_in = uInt(lines.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = uInt(out.size());
    deflate(&z, Z_SYNC_FLUSH);
    out.resize(z.total_out);
    const std::string empty_block("\0\0\0\xff\xff", 5);
    while (out.size() + 16 < size)
        out += empty_block;
    std::string end(64, '\0');
    z.next_out = reinterpret_cast<Bytef*>(&end[0]);
    z.avail_out = uInt(end.size());
    deflate(&z, Z_FINISH);
    end.resize(64 - z.avail_out);
    deflateEnd(&z);
    return out + end;
}

// A PNG of width x height 8-bit pixels (colour type 2 or 6) from its zlib
// stream, in IDAT chunks of at most piece bytes, with chunks before and
// after them.
struct built_png {
    uint32_t width = 5, height = 4;
    int color_type = 6;
    std::string zlib;
    size_t piece = SIZE_MAX;
    std::string before, after; // whole chunks
    std::string bytes() const
    {
        std::string header = be32(width) + be32(height) + std::string{8, char(color_type), 0, 0, 0};
        std::string file = "\x89PNG\r\n\x1a\n" + chunk("IHDR", header) + before;
        for (size_t at = 0; at < zlib.size(); at += piece)
            file += chunk("IDAT", zlib.substr(at, piece));
        return file + after + chunk("IEND", "");
    }
};

// Scanlines of noise whose rows are stored with filter types 0 to 4 in turn.
std::string scanlines(uint32_t width, uint32_t height, int channels, unsigned first_type = 0)
{
    bytes pixels = noise_pixels(width, height, channels, 11);
    std::string out;
    size_t row = size_t(width) * channels;
    for (uint32_t y = 0; y < height; y++) {
        out += char((first_type + y) % 5);
        out.append(reinterpret_cast<const char*>(&pixels[y * row]), row);
    }
    return out;
}

struct libpng_read {
    png_status status;
    bytes pixels;
};

// What libpng makes of file from where it stands, after replay.
libpng_read read_with_libpng(FILE* file, const std::vector<read_piece>& replay = {})
{
    png_read_options options;
    options.replay = replay;
    pixel_image image;
    libpng_read r;
    r.status = read_png(file, options, image);
    if (r.status.ok())
        r.pixels.assign(image.pixels.get(), image.pixels.get() + image.row_bytes * image.format.height);
    return r;
}

libpng_read read_with_libpng(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    libpng_read r = read_with_libpng(file);
    fclose(file);
    return r;
}

// Reads file as the tools do: the plain reader, else libpng after it.
// plain tells whether the plain reader made the pixels.
libpng_read read_as_tools(FILE* file, bool& plain)
{
    plain_png taken;
    pixel_image image;
    plain = read_plain_png(file, taken) && decode_plain(taken, image);
    if (!plain)
        return read_with_libpng(file, plain_replay(taken));
    return {png_status{},
            bytes(image.pixels.get(), image.pixels.get() + image.row_bytes * image.format.height)};
}

TEST(PlainRead, PlainFilesReadAsLibpngReadsThem)
{
    temp_dir dir;
    fixture_image smooth = fixture_8bit(40, 30, 3, bytes(40 * 30 * 3));
    for (size_t i = 0; i < smooth.data.size(); i++)
        smooth.data[i] = static_cast<unsigned char>(i % 120 + i / 120);
    built_png split;
    split.width = 31;
    split.height = 9;
    split.zlib = zlib_of(scanlines(31, 9, 4));
    split.piece = 50;
    split.before = chunk("tEXt", std::string("Comment\0made by hand", 20)) + chunk("gAMA", be32(45455));
    split.after = chunk("prVt", "private") + chunk("tIME", std::string(7, '\1'));
    built_png rgb_every_type = split;
    rgb_every_type.color_type = 2;
    rgb_every_type.zlib = zlib_of(scanlines(31, 9, 3, 2));
    rgb_every_type.piece = SIZE_MAX;
    built_png empty_chunks = split;
    empty_chunks.piece = 1;
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"libpng's own filters, RGB", ""},
        {"IDAT in pieces, ancillary chunks", split.bytes()},
        {"RGB, every filter type", rgb_every_type.bytes()},
        {"one-byte IDAT chunks", empty_chunks.bytes()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file.empty())
            write_fixture(dir / "in.png", smooth);
        else
            write_file(dir / "in.png", c.file);
        libpng_read expected = read_with_libpng(dir / "in.png");
        ASSERT_TRUE(expected.status.ok()) << expected.status.message;
        FILE* file = fopen((dir / "in.png").c_str(), "rb");
        bool plain;
        libpng_read got = read_as_tools(file, plain);
        fclose(file);
        EXPECT_TRUE(plain);
        EXPECT_EQ(got.pixels, expected.pixels);
    }
}

// Layouts the plain reader does not take, and faults it must not hide:
// libpng, after the replayed bytes, says what it says of the file itself.
TEST(PlainRead, EverythingElseIsLibpngsAfterTheBytesTaken)
{
    temp_dir dir;
    built_png good;
    good.zlib = zlib_of(scanlines(5, 4, 4));
    good.piece = 20;
    const std::string file = good.bytes();
    built_png bad_filter = good;
    std::string lines = scanlines(5, 4, 4);
    lines[21] = 7; // the second row's filter type
    bad_filter.zlib = zlib_of(lines);
    built_png bad_data = good, bad_check = good, extra = good;
    bad_data.zlib[5] ^= 0x55;
    bad_check.zlib.back() ^= 1;
    extra.zlib += "xx";
    std::string bad_crc = file;
    bad_crc[8 + 25 + 12] ^= 1; // inside the first IDAT's data
    built_png trns = good;
    trns.color_type = 2;
    trns.zlib = zlib_of(scanlines(5, 4, 3));
    trns.before = chunk("tRNS", std::string(6, '\0'));
    built_png critical = good;
    critical.before = chunk("CRIT", "x");
    built_png big_ancillary = good;
    big_ancillary.before = chunk("zzZz", std::string((1 << 20) + 1, 'z'));
    // Two equal rows 301 bytes apart, past a 256-byte window.
    built_png window = good;
    window.width = 100;
    window.height = 2;
    window.color_type = 2;
    const std::string row = scanlines(100, 1, 3);
    window.zlib = small_window(row + row);
    // libpng warns of an IDAT chunk longer than the image could need.
    built_png long_chunk = good;
    long_chunk.width = 1000;
    long_chunk.height = 2700;
    long_chunk.color_type = 2;
    long_chunk.piece = SIZE_MAX;
    long_chunk.zlib = padded_zlib(std::string(size_t(3001) * 2700, '\0'), 8116300);
    fixture_image interlaced = fixture_8bit(6, 5, 4, noise_pixels(6, 5, 4, 2));
    interlaced.interlaced = true;
    fixture_image grey;
    grey.width = 3;
    grey.height = 1;
    grey.color_type = PNG_COLOR_TYPE_GRAY;
    grey.data = {1, 2, 3};
    fixture_image sixteen = fixture_8bit(2, 1, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    sixteen.bit_depth = 16;
    fixture_image palette;
    palette.width = 2;
    palette.height = 1;
    palette.color_type = PNG_COLOR_TYPE_PALETTE;
    palette.data = {1, 0};
    palette.palette = {{10, 20, 30}, {40, 50, 60}};
    const struct {
        const char* name;
        std::string contents;
        const fixture_image* fixture;
    } cases[] = {
        {"interlaced", "", &interlaced},
        {"grey", "", &grey},
        {"16-bit", "", &sixteen},
        {"palette", "", &palette},
        {"RGB with tRNS", trns.bytes(), nullptr},
        {"an unknown critical chunk", critical.bytes(), nullptr},
        {"a large ancillary chunk", big_ancillary.bytes(), nullptr},
        {"not a PNG", "hello, world\n", nullptr},
        {"empty", "", nullptr},
        {"cut in the image data", file.substr(0, 70), nullptr},
        {"cut before IEND", file.substr(0, file.size() - 6), nullptr},
        {"bad CRC in the image data", bad_crc, nullptr},
        {"bad deflate data", bad_data.bytes(), nullptr},
        {"bad Adler-32", bad_check.bytes(), nullptr},
        {"bytes after the stream", extra.bytes(), nullptr},
        {"unknown filter type", bad_filter.bytes(), nullptr},
        {"a window of 256 bytes", window.bytes(), nullptr},
        {"an IDAT chunk libpng warns of", long_chunk.bytes(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fixture)
            write_fixture(dir / "in.png", *c.fixture);
        else
            write_file(dir / "in.png", c.contents);
        testing::internal::CaptureStderr();
        libpng_read expected = read_with_libpng(dir / "in.png");
        const std::string warned = testing::internal::GetCapturedStderr();
        // Through a pipe too, which cannot be read twice.
        for (bool piped : {false, true}) {
            SCOPED_TRACE(piped ? "pipe" : "file");
            FILE* in = piped ? popen(("cat " + (dir / "in.png")).c_str(), "r")
                             : fopen((dir / "in.png").c_str(), "rb");
            ASSERT_NE(in, nullptr);
            bool plain;
            testing::internal::CaptureStderr();
            libpng_read got = read_as_tools(in, plain);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), warned);
            piped ? pclose(in) : fclose(in);
            EXPECT_FALSE(plain);
            EXPECT_EQ(got.status.failure, expected.status.failure);
            EXPECT_EQ(got.status.message, expected.status.message);
            EXPECT_EQ(got.pixels, expected.pixels);
        }
    }
}

} // namespace
