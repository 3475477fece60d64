// libpng's warnings as both tools show them: those about a chunk the output
// drops anyway are not printed, those about tRNS (the alpha channel) and the
// image data are.
#include "pngtest/fixture_png.h"
#include "testing/process.h"
#include "testing/testsupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// Builds faulty variants of one small PNG in memory, byte by byte, and runs both programs on each.
// What a program makes of the undamaged file is the yardstick: every variant must give the same
// output bytes and exit status 0, and differ only in the warning expected on standard error.
void put_u32(std::string& out, uint32_t value)
{
    // Most significant byte first, as PNG stores numbers: 18 becomes 0, 0, 0, 18.
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>(value >> shift);
}

// A chunk of type with data, its CRC right or wrong.
std::string chunk(const std::string& type, const std::string& data, bool crc_right = true)
{
    std::string out;
    put_u32(out, uint32_t(data.size()));
    const std::string body = type + data;
    // The CRC covers type and data but not the length, so body leaves the length out.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    // Flipping one bit is sure to give a wrong CRC.
    put_u32(out, crc_right ? uint32_t(crc) : uint32_t(crc) ^ 1);
    // At this point out holds 4 bytes of length and 4 of CRC; the body goes between them.
    return out.insert(4, body);
}

// png with extra inserted before its first chunk of type before.
std::string with_chunk(std::string png, const std::string& before, const std::string& extra)
{
    // The type follows a 4-byte length, so the chunk starts 4 bytes before the match. The type
    // must occur in png, or insert throws.
    return png.insert(png.find(before) - 4, extra);
}

// png with its image data replaced by the zlib stream of scanlines.
std::string with_image_data(const std::string& png, const std::string& scanlines)
{
    std::string packed(compressBound(uLong(scanlines.size())), '\0');
    // Goes into compress as the room available and comes back as the bytes used, which the resize
    // below trims to.
    uLongf size = uLongf(packed.size());
    compress(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(scanlines.data()),
             uLong(scanlines.size()));
    packed.resize(size);
    const size_t header_end = png.find("IDAT") - 4;
    // Everything from the first IDAT on is dropped, hence the new IEND.
    return png.substr(0, header_end) + chunk("IDAT", packed) + chunk("IEND", "");
}

TEST(ToolMessages, WarningsAboutDroppedChunksAreNotPrinted)
{
    temp_dir dir;
    // Two rows of three pixels, 3 bytes each: 18 bytes.
    const std::string pixels = "\x89\x7f\xff\x75\x7f\xff\x7f\x7f\xff\x7f\x93\xff\x89\x89\xff\x7f\x75\xff";
    write_fixture(dir / "clean.png",
                  fixture_8bit(3, 2, 3, std::vector<unsigned char>(pixels.begin(), pixels.end())));
    const std::string clean = read_file(dir / "clean.png");
    // Each row gets a leading filter byte of 0, making 2 x (1 + 9) = 20 bytes; the last case adds
    // 50 more that no row claims.
    const std::string scanlines = std::string(1, '\0') + pixels.substr(0, 9) + '\0' + pixels.substr(9);
    // Chunk data with zero bytes is given with its length, since a plain literal would end at the
    // first zero.
    struct warning_case {
        const char* name;
        std::string file;
        std::string err;
    } cases[] = {
        {"gAMA of three bytes", with_chunk(clean, "IDAT", chunk("gAMA", std::string("\0\0\1", 3))), ""},
        {"iCCP too short", with_chunk(clean, "IDAT", chunk("iCCP", std::string("x\0\0", 3))), ""},
        {"sRGB twice",
         with_chunk(clean, "IDAT", chunk("sRGB", std::string(1, '\0')) + chunk("sRGB", std::string(1, '\0'))),
         ""},
        {"tEXt with a bad CRC after the image",
         with_chunk(clean, "IEND", chunk("tEXt", std::string("k\0v", 3), false)), ""},
        {"zTXt compressed by an unknown method",
         with_chunk(clean, "IEND", chunk("zTXt", std::string("k\0\1xx", 5))), ""},
        {"tRNS too long for RGB", with_chunk(clean, "IDAT", chunk("tRNS", std::string(8, '\1'))),
         "libpng warning: tRNS: invalid\n"},
        {"image data beyond the last row", with_image_data(clean, scanlines + std::string(50, '\0')),
         "libpng warning: IDAT: Too much image data\n"},
    };
    for (const std::string program : {HEIGHTMAP_PROGRAM, SWIZZLE_PROGRAM}) {
        std::vector<std::string> args = {program, dir / "in.png", dir / "out.png"};
        if (program == SWIZZLE_PROGRAM)
            args.push_back("bgrA");
        // The clean file runs first, once per program, as the two outputs need not agree.
        args[1] = dir / "clean.png";
        ASSERT_EQ(run_program(program, args).status, 0);
        const std::string expected = read_file(dir / "out.png");
        args[1] = dir / "in.png";
        for (const warning_case& c : cases) {
            SCOPED_TRACE(program + ": " + c.name);
            write_file(dir / "in.png", c.file);
            // Removes the previous output, so a run that writes nothing cannot pass on an old
            // file.
            unlink((dir / "out.png").c_str());
            child_result run = run_program(program, args);
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, c.err);
            EXPECT_EQ(read_file(dir / "out.png"), expected);
        }
    }
}

} // namespace
