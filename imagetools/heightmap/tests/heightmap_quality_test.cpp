// How close the heightmap program comes to surfaces whose heights are
// known: slopes rounded to bytes as the tool reads them, clean or noisy,
// run through the real program, the output compared with the truth.
#include "pngtest/fixture_png.h"
#include "surfaces.h"
#include "testing/process.h"
#include "testing/testsupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Feeds the program slopes and normal maps computed from height fields that are known beforehand,
// and measures how far the returned heights are from them. One test bounds the RMS and seam errors
// of smooth surfaces, one rebuilds small integer fields to within one output level, and one lets
// the program detect how a normal map was encoded. The first two go through a shared runner that
// writes the source, checks for a silent success and returns the heights; the third starts the
// program itself, because it needs the messages on standard error.
struct run_output {
    std::vector<double> heights;
    std::string file;
};

run_output run_heightmap(const temp_dir& dir, const std::vector<unsigned char>& source, uint32_t width,
                         uint32_t height, std::vector<std::string> options, std::vector<std::string> env = {})
{
    // in.png and out.png are overwritten by each call, so the caller gets the heights and file
    // bytes in memory and may run again in the same directory.
    write_fixture(dir / "in.png", fixture_8bit(width, height, 3, source));
    // Builds the argv in order: the program first, the caller's options next, then INPUT and
    // OUTPUT.
    options.insert(options.begin(), HEIGHTMAP_PROGRAM);
    options.push_back(dir / "in.png");
    options.push_back(dir / "out.png");
    run_options options_for_run;
    options_for_run.env = env;
    child_result run = run_program(HEIGHTMAP_PROGRAM, options, options_for_run);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    run_output out;
    out.file = read_file(dir / "out.png");
    out.heights = output_heights(out.file, width, height);
    return out;
}

struct quality_case {
    const char* name;
    // A function rather than a surface, so that each surface is built at its own size only when
    // its case runs.
    surface (*make)(uint32_t, uint32_t);
    uint32_t width, height;
    double sigma; // slope noise in levels
};

// The bounds of poisson: (RMS, seam) clean and noisy, 16-bit and 8-bit.
struct bounds {
    // clean and noisy are upper limits on the RMS error, and one of them applies according to the
    // noise of the case. seam is a separate limit and applies with or without noise.
    double clean, noisy, seam;
};
constexpr bounds bounds16{0.15, 0.35, 0.25};
// Wider than at 16 bits, because heights stored in 256 levels carry a larger rounding error of
// their own.
constexpr bounds bounds8{0.40, 0.50, 0.45};

TEST(HeightmapQuality, PoissonComesCloseToKnownSurfaces)
{
    // 512 is a power of two. The other sizes are odd and come both wider than tall and taller than
    // wide, so a mix-up of the two axes or a need for even sizes would show.
    const quality_case cases[] = {
        {"tileable waves, clean", tileable_waves, 512, 512, 0},
        {"tileable waves, noisy", tileable_waves, 512, 512, 2},
        {"bumps and a tilt, clean", bumps_and_tilt, 512, 512, 0},
        {"bumps and a tilt, noisy", bumps_and_tilt, 512, 512, 2},
        {"tileable waves, odd size, clean", tileable_waves, 301, 187, 0},
        {"bumps and a tilt, odd size, clean", bumps_and_tilt, 187, 301, 0},
        {"tileable waves, odd size, noisy", tileable_waves, 509, 383, 2},
        {"bumps and a tilt, odd size, noisy", bumps_and_tilt, 383, 509, 2},
    };
    temp_dir dir;
    for (const quality_case& c : cases) {
        SCOPED_TRACE(c.name);
        const surface s = c.make(c.width, c.height);
        const std::vector<unsigned char> slopes = encode_slopes(s, c.sigma, 7);
        // The default method is run once per case and only printed, as a yardstick beside poisson.
        // No bound is checked on it.
        const height_errors scan =
            compare_heights(s, run_heightmap(dir, slopes, c.width, c.height, {}).heights);
        for (int depth : {16, 8}) {
            const bounds b = depth == 16 ? bounds16 : bounds8;
            const height_errors e =
                compare_heights(s, run_heightmap(dir, slopes, c.width, c.height,
                                                 {"--method=poisson", "--depth=" + std::to_string(depth)})
                                       .heights);
            printf("%-36s %2d bits: scan RMS %.2f seam %.2f, poisson RMS %.3f seam %.3f\n", c.name, depth,
                   scan.rms, scan.seam, e.rms, e.seam);
            // With sigma 2 at 16 bits the limit is 0.35, with sigma 0 it is 0.15.
            EXPECT_LE(e.rms, c.sigma > 0 ? b.noisy : b.clean) << depth << " bits";
            // A surface that does not tile has a true step between its opposite edges, so a seam
            // error would say nothing about it.
            if (s.tileable) {
                EXPECT_LE(e.seam, b.seam) << depth << " bits";
            }
        }
    }
}

} // namespace

namespace {

// An integer height field of values 0..60, the same for a seed.
std::vector<int> integer_field(uint32_t width, uint32_t height, unsigned seed)
{
    // The cast makes the product size_t before it can overflow 32 bits.
    std::vector<int> h(size_t(width) * height);
    unsigned state = seed;
    for (int& v : h) {
        // Unsigned arithmetic wraps by definition, so the sequence is the same on each platform.
        // The low bits of such a generator repeat after short periods, so the value is taken from
        // bit 16 up.
        state = state * 1103515245 + 12345;
        v = int((state >> 16) % 61);
    }
    return h;
}

// The slope bytes of h by the tool's own differences. At x = 0 and y = 0
// the step across the wrap-around edge when wrap is set, else 127.
std::vector<unsigned char> field_slopes(const std::vector<int>& h, uint32_t width, uint32_t height, bool wrap)
{
    std::vector<unsigned char> bytes;
    auto at = [&](uint32_t x, uint32_t y) { return h[size_t(y) * width + x]; };
    for (uint32_t y = 0; y < height; y++) {
        for (uint32_t x = 0; x < width; x++) {
            // Testing x > 0 first keeps the unsigned x - 1 from wrapping. For a row 5, 9, 2 with
            // wrap the steps are 5 - 2 = 3, 4 and -7, stored as 130, 131 and 120; without wrap the
            // first is 0, stored as 127.
            int gx = x > 0 ? at(x, y) - at(x - 1, y) : wrap ? at(0, y) - at(width - 1, y) : 0;
            int gy = y > 0 ? at(x, y) - at(x, y - 1) : wrap ? at(x, 0) - at(x, height - 1) : 0;
            // Heights of 0 to 60 differ by at most 60, so the bytes stay within 67 to 187 and the
            // casts lose nothing. A field with a wider range could overflow them.
            bytes.insert(bytes.end(),
                         {static_cast<unsigned char>(gx + 127), static_cast<unsigned char>(gy + 127), 0});
        }
    }
    return bytes;
}

TEST(HeightmapQuality, IntegerFieldsComeBackWithinOneStep)
{
    // Includes single rows, single columns and a single pixel, where an axis has no inner step and
    // its wrap-around step is 0.
    struct size_case {
        uint32_t width, height;
    } sizes[] = {{64, 48}, {33, 17}, {1, 40}, {40, 1}, {1, 1}, {2, 3}};
    temp_dir dir;
    for (const size_case& size : sizes) {
        // The seed comes from the size, 64 x 48 giving 6448, so each size has its own field, and
        // that field is shared by its edge modes and depths.
        const std::vector<int> h = integer_field(size.width, size.height, size.width * 100 + size.height);
        for (bool wrap : {true, false}) {
            for (int depth : {8, 16}) {
                SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height)
                             + (wrap ? " tile" : " free") + " " + std::to_string(depth) + " bits");
                const std::vector<double> out =
                    run_heightmap(dir, field_slopes(h, size.width, size.height, wrap), size.width,
                                  size.height,
                                  {"--method=poisson", wrap ? "--edges=tile" : "--edges=free",
                                   "--depth=" + std::to_string(depth)})
                        .heights;
                const auto [low, high] = std::minmax_element(h.begin(), h.end());
                const double top = depth == 8 ? 255 : 65535;
                double worst = 0;
                for (size_t i = 0; i < h.size(); i++) {
                    // The program stretches the lowest height to 0 and the highest to top, so the
                    // field is stretched alike. With low 2 and high 60, a height of 31 becomes 29
                    // / 58 * 255 = 127.5. A flat field, such as the single pixel, would divide by
                    // zero and is expected at the middle: 127 or 32767.
                    const double expected =
                        *high > *low ? double(h[i] - *low) / (*high - *low) * top : std::floor(top / 2);
                    worst = std::max(worst, std::abs(out[i] - expected));
                }
                // One level of the output's own depth, so the 16-bit check is far stricter
                // relative to the height range.
                EXPECT_LE(worst, 1.0);
            }
        }
    }
}

} // namespace

namespace {

// A normal map as an encoder wrote it, and what the tool should decide.
struct normal_case {
    std::string name;
    surface truth;
    // Decides the pixels and also the expected messages: truncate sets the codes line and
    // green_down the normals line, while the edges line follows from truth.
    normal_writer writer;
};

std::vector<normal_case> normal_cases()
{
    // Slopes up to about 1, a normal map's usual steepness.
    const surface waves = scaled(tileable_waves(512, 512), 1.0 / 20);
    // Scaled by the same 1/20 as the waves.
    const surface bumps = scaled(bumps_and_tilt(512, 512), 1.0 / 20);
    std::vector<normal_case> cases;
    // Two roundings times two green directions, each with waves and bumps, clean and noisy, and
    // one clean panel: 2 x 2 x 5 = 20 cases.
    for (bool truncate : {false, true}) {
        for (bool green_down : {false, true}) {
            const std::string writer =
                std::string(truncate ? "flat 127" : "flat 128") + (green_down ? " dx" : " gl");
            for (double sigma : {0.0, 2.0}) {
                const std::string noise = sigma > 0 ? ", noisy" : ", clean";
                cases.push_back({"waves, " + writer + noise, waves, {green_down, truncate, sigma, 3}});
                cases.push_back({"bumps, " + writer + noise, bumps, {green_down, truncate, sigma, 5}});
            }
            cases.push_back({"panel, " + writer, riveted_panel(512, 512), {green_down, truncate, 0, 1}});
        }
    }
    return cases;
}

// Unit normal maps as real encoders write them: both on auto, the codes,
// the convention and the edges must all be decided right, and the heights
// come as close as the least-squares goals of slope bytes (the panel, whose
// codes say little, within 2.5 levels).
TEST(HeightmapQuality, RealEncodersNormalMaps)
{
    temp_dir dir;
    printf("%-26s %-20s %-13s %-16s %6s %6s\n", "normal map", "codes", "normals", "edges", "RMS", "seam");
    for (const normal_case& c : normal_cases()) {
        SCOPED_TRACE(c.name);
        const surface& s = c.truth;
        write_fixture(dir / "in.png", fixture_8bit(s.width, s.height, 3, encode_normals(s, c.writer)));
        // --verbose puts the decisions on standard error, so this run is not silent and cannot use
        // run_heightmap. No --edges option is given, which leaves that choice to the program.
        child_result run =
            run_program(HEIGHTMAP_PROGRAM, {HEIGHTMAP_PROGRAM, "--normals=auto", "--method=poisson",
                                            "--depth=16", "--verbose", dir / "in.png", dir / "out.png"});
        EXPECT_EQ(run.status, 0);
        const std::string codes = c.writer.truncate ? "truncated, flat 127" : "rounded, flat 128";
        const std::string expected = "heightmap: codes: " + codes + "\n"
                                     + expected_line(run.err, "normals", c.writer.green_down ? "dx" : "gl")
                                     + expected_line(run.err, "edges", s.tileable ? "tile" : "free");
        // The full text is compared, so a wrong decision, an extra warning or a changed order of
        // the three lines fails.
        EXPECT_EQ(run.err, expected);
        const height_errors e =
            compare_heights(s, output_heights(read_file(dir / "out.png"), s.width, s.height));
        // With start position 0, rfind can match only at the beginning, which makes this a prefix
        // test. The names built in normal_cases must keep that prefix.
        const bool panel = c.name.rfind("panel", 0) == 0;
        // The panel is tested first: its sigma is 0, and it would otherwise get the strict clean
        // goal of 0.15.
        const double rms_goal = panel ? 2.5 : c.writer.sigma > 0 ? 0.35 : 0.15;
        // Printed before the limits are checked, so the table row is there for a case that misses
        // its goal.
        printf("%-26s %-20s %-13s %-16s %6.3f %6.3f\n", c.name.c_str(), decided(run.err, "codes").c_str(),
               decided(run.err, "normals").c_str(), decided(run.err, "edges").c_str(), e.rms, e.seam);
        EXPECT_LE(e.rms, rms_goal);
        if (s.tileable) {
            EXPECT_LE(e.seam, 0.25);
        }
    }
}

} // namespace
