// Normal maps as artists have them: atlases with unused space black or
// transparent, flat panels stored in one code among relief of another, and
// seamless textures on a slope; each run through the real program.
#include "heightmap/edges.h"
#include "pngtest/fixture_png.h"
#include "pngtest/png_chunks.h"
#include "surfaces.h"
#include "testing/process.h"
#include "testing/testsupport.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

child_result heightmap(std::vector<std::string> args)
{
    args.insert(args.begin(), HEIGHTMAP_PROGRAM);
    return run_program(HEIGHTMAP_PROGRAM, args);
}

// Runs heightmap on source with args and --verbose; the heights, its
// standard error in err.
std::vector<double> verbose_heights(const temp_dir& dir, const fixture_image& source,
                                    std::vector<std::string> args, std::string& err)
{
    write_fixture(dir / "in.png", source);
    args.insert(args.begin(), "--verbose");
    args.insert(args.end(), {dir / "in.png", dir / "out.png"});
    child_result run = heightmap(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    err = run.err;
    return output_heights(read_file(dir / "out.png"), source.width, source.height);
}

// The pixels of a w x h map whose top left quarter is left empty.
std::vector<bool> outside_quarter(uint32_t w, uint32_t h)
{
    std::vector<bool> region(size_t(w) * h);
    for (uint32_t y = 0; y < h; y++)
        for (uint32_t x = 0; x < w; x++)
            region[size_t(y) * w + x] = x >= w / 2 || y >= h / 2;
    return region;
}

// An atlas whose top left quarter is unused: black (0, 0, 0), or
// transparent over colours that would read as steep normals. Those pixels
// decide nothing and take no part in the least squares: the codes and the
// convention come out as written, and the heights of the rest match the
// surface as closely as a whole map's. The scan counts their slopes as 0.
TEST(HeightmapArtistMaps, UnusedSpaceOfAnAtlasIsLeftOut)
{
    const uint32_t w = 128, h = 128;
    const surface s = scaled(bumps_and_tilt(w, h), 1.0 / 20);
    const std::vector<unsigned char> rgb = encode_normals(s, normal_writer{false, false, 1, 4});
    const std::vector<bool> used = outside_quarter(w, h);
    std::vector<unsigned char> black = rgb, transparent;
    for (size_t i = 0; i < used.size(); i++) {
        if (!used[i])
            black[3 * i] = black[3 * i + 1] = black[3 * i + 2] = 0;
        // Unit normals lying almost flat, a slope of 16 to the left.
        const unsigned char* p = used[i] ? &rgb[3 * i] : (const unsigned char*)"\xff\x80\x88";
        transparent.insert(transparent.end(),
                           {p[0], p[1], p[2], used[i] ? (unsigned char)255 : (unsigned char)0});
    }
    temp_dir dir;
    const std::string args[] = {"--normals=auto", "--method=poisson", "--depth=16"};
    std::string err;
    const std::vector<double> heights =
        verbose_heights(dir, fixture_8bit(w, h, 3, black), {args[0], args[1], args[2]}, err);
    const std::string left_out = "heightmap: normals: 4096 pixels are no normal and were left out\n";
    ASSERT_EQ(err.rfind(left_out, 0), 0u) << err;
    const std::string rest = err.substr(left_out.size());
    EXPECT_EQ(rest, "heightmap: codes: rounded, flat 128\n" + expected_line(rest, "normals", "gl")
                        + expected_line(rest, "edges", "free"));
    // The whole map comes within 0.08 of the surface there.
    EXPECT_LE(region_rms(s, heights, used), 0.15);

    std::string transparent_err;
    EXPECT_EQ(verbose_heights(dir, fixture_8bit(w, h, 4, transparent), {args[0], args[1], args[2]},
                              transparent_err),
              heights);
    EXPECT_EQ(transparent_err, err);

    // The scan: every slope of the empty quarter is 0, so it stays at the
    // height of the corner, 0.
    const std::vector<double> scan =
        verbose_heights(dir, fixture_8bit(w, h, 3, black), {"--normals=gl"}, err);
    for (size_t i = 0; i < used.size(); i++) {
        if (!used[i]) {
            ASSERT_EQ(scan[i], scan[0]) << i;
        }
    }
    EXPECT_NE(scan.back(), scan[0]);
}

// The spread of heights (in levels of 0..255 of the whole range) over the
// pixels where region is set.
double spread(const std::vector<double>& heights, const std::vector<bool>& region)
{
    double low = HUGE_VAL, high = -HUGE_VAL, all_low = HUGE_VAL, all_high = -HUGE_VAL;
    for (size_t i = 0; i < heights.size(); i++) {
        all_low = std::min(all_low, heights[i]);
        all_high = std::max(all_high, heights[i]);
        if (region[i]) {
            low = std::min(low, heights[i]);
            high = std::max(high, heights[i]);
        }
    }
    return (high - low) / (all_high - all_low) * 255;
}

// Flat panels stored as (127, 127, 255) on 40 % of a map whose encoder
// truncates red and green but rounds blue up, so that its relief is read
// closer to unit length as if rounded: the flat pixels tell the codes,
// though they are fewer than half, and the panels stay flat. Read as
// rounded, each 127 is a tilt of half a code and the panels become a ramp;
// --codes says which.
TEST(HeightmapArtistMaps, FlatPixelsTellTheCodesWhenFewerThanHalf)
{
    const uint32_t w = 120, h = 96, edge = w * 2 / 5;
    // Flat left of edge, swells of slope up to about 1 to the right.
    surface s{w, h, false, [](double x, double y) {
                  const double u = std::max(0.0, x - edge) / (w - edge);
                  return 6 * std::pow(std::sin(M_PI * u), 2) * std::sin(2 * M_PI * y / h);
              }};
    std::vector<unsigned char> pixels = encode_normals(s, normal_writer{false, true, 0, 6});
    std::vector<bool> panel(size_t(w) * h);
    for (uint32_t y = 0; y < h; y++) {
        for (uint32_t x = 0; x < w; x++) {
            unsigned char* p = &pixels[3 * (size_t(y) * w + x)];
            panel[size_t(y) * w + x] = p[0] == 127 && p[1] == 127 && p[2] == 255;
            if (!panel[size_t(y) * w + x] && p[2] < 255)
                p[2]++;
        }
    }
    ASSERT_GE(std::count(panel.begin(), panel.end(), true), long(w * h * 2 / 5));
    ASSERT_LE(std::count(panel.begin(), panel.end(), true), long(w * h / 2));
    const fixture_image source = fixture_8bit(w, h, 3, pixels);
    temp_dir dir;
    std::string err;
    const std::vector<double> automatic =
        verbose_heights(dir, source, {"--normals=gl", "--method=poisson", "--edges=free", "--depth=16"}, err);
    EXPECT_EQ(err, "heightmap: codes: truncated, flat 127\n");
    EXPECT_LE(spread(automatic, panel), 0.5);
    EXPECT_EQ(verbose_heights(
                  dir, source,
                  {"--normals=gl", "--codes=truncated", "--method=poisson", "--edges=free", "--depth=16"},
                  err),
              automatic);
    EXPECT_EQ(err, "");
    const std::vector<double> rounded = verbose_heights(
        dir, source, {"--normals=gl", "--codes=rounded", "--method=poisson", "--edges=free", "--depth=16"},
        err);
    EXPECT_GE(spread(rounded, panel), 5.0);
}

// A seamless texture on a slope: waves that tile, on a plane rising 0.05 a
// pixel to the right and 0.03 downwards. Its normals continue across every
// edge though its heights do not wrap around, so the edges tile, and the
// plane comes back on top of the periodic heights: no seam, no lost tilt.
// Summing to zero, the test took it for a map that does not tile.
TEST(HeightmapArtistMaps, SeamlessTextureOnASlopeTiles)
{
    const uint32_t w = 96, h = 80;
    const surface waves = scaled(tileable_waves(w, h), 1.0 / 20);
    surface s = waves;
    s.at = [waves](double x, double y) { return waves.at(x, y) + 0.05 * x + 0.03 * y; };
    const fixture_image source = fixture_8bit(w, h, 3, encode_normals(s, normal_writer{false, true, 1, 8}));
    temp_dir dir;
    std::string err;
    const std::vector<double> heights =
        verbose_heights(dir, source, {"--normals=gl", "--method=poisson", "--depth=16"}, err);
    EXPECT_EQ(err, "heightmap: codes: truncated, flat 127\n" + expected_line(err, "edges", "tile"));
    const height_errors e = compare_heights(s, heights);
    // Without the plane the heights would be periodic, 4.8 and 2.4 off
    // across the map; with free edges the seam came to 0.24.
    EXPECT_LE(e.rms, 0.2);
    EXPECT_LE(e.seam, 0.2);
}

// Atlases whose edges continue along three quarters of their length, so
// that as a whole the columns continue or may, and every row and column
// still adds up to zero: the map was taken to tile. One has tileable waves
// but, across the second quarter of the rows, a trough whose slopes run
// from -0.15 at the left edge to 0.15 at the right, blended into the waves
// over 6 rows on either side: inside that quarter the slopes hardly change,
// across the wrap-around they jump by 0.3 (the columns as a whole: 3.38).
// The other is the waves with its first two columns black over that
// quarter, empty space at the border (as a whole: 0.96).
TEST(HeightmapArtistMaps, AnAtlasWhoseEdgesContinueOnlyInPartIsFree)
{
    const uint32_t w = 96, h = 96;
    const surface waves = scaled(tileable_waves(w, h), 1.0 / 20);
    // The trough's weight by row: 1 over rows 24 to 47, none from 6 rows off.
    const auto trough_weight = [](double y) {
        const double off = std::max({24 - y, y - 47, 0.0}) / 6;
        return off >= 1 ? 0.0 : 0.5 + 0.5 * std::cos(M_PI * off);
    };
    surface trough{w, h, false, [waves, trough_weight](double x, double y) {
                       // Its slopes 0.15 / 95 x (2 x - 95): the rows add up to 0.
                       const double t = trough_weight(y);
                       return t * 0.15 / 95 * (x - 47) * (x - 47) + (1 - t) * waves.at(x, y);
                   }};
    std::vector<unsigned char> gutter = encode_normals(waves, normal_writer{false, true, 1, 8});
    for (uint32_t y = 24; y < 48; y++)
        std::fill_n(gutter.begin() + ptrdiff_t(y) * w * 3, 6, 0);
    const struct {
        const char* name;
        std::vector<unsigned char> rgb;
        std::string left_out;
    } cases[] = {
        {"trough", encode_normals(trough, normal_writer{false, true, 1, 8}), ""},
        {"gutter", gutter, "heightmap: normals: 48 pixels are no normal and were left out\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        std::string err;
        verbose_heights(dir, fixture_8bit(w, h, 3, c.rgb), {"--normals=gl", "--method=poisson", "--depth=16"},
                        err);
        EXPECT_EQ(err, c.left_out + "heightmap: codes: truncated, flat 127\n"
                           + expected_line(err, "edges", "free"));
        const std::string start = "free (columns do not continue along a quarter: ";
        const std::string edges = decided(err, "edges");
        if (edges.rfind(start, 0) != 0) {
            ADD_FAILURE() << err;
            continue;
        }
        EXPECT_GT(std::stod(edges.substr(start.size())), broken_quarter_ratio);
    }
}

// A dome baked at 16 bits, and its 8-bit copy (each sample rounded to
// v / 257): read at 16 bits the heights come much closer to the dome, where
// they once were the 8-bit copy's to the byte. The output's RGBA keeps the
// 8-bit reading of the copied channels.
TEST(HeightmapArtistMaps, SixteenBitNormalMapsAreReadAtSixteenBits)
{
    const uint32_t w = 96, h = 96;
    const surface dome{w, h, false, [](double x, double y) {
                           const double u = ((x - 48) * (x - 48) + (y - 48) * (y - 48)) / (40.0 * 40);
                           return u < 1 ? 20 * (1 - u) * (1 - u) : 0;
                       }};
    fixture_image deep = fixture_8bit(w, h, 3, {});
    deep.bit_depth = 16;
    std::vector<unsigned char> copy;
    for (uint32_t y = 0; y < h; y++) {
        for (uint32_t x = 0; x < w; x++) {
            const double gx = dome.at(x, y) - dome.at(x - 1.0, y), gy = dome.at(x, y) - dome.at(x, y - 1.0);
            const double length = std::sqrt(gx * gx + gy * gy + 1);
            for (double n : {-gx / length, gy / length, 1 / length}) {
                const auto v = static_cast<unsigned>(std::lround((n + 1) / 2 * 65535));
                deep.data.insert(deep.data.end(),
                                 {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)});
                copy.push_back(static_cast<unsigned char>(std::lround(v / 257.0)));
            }
        }
    }
    temp_dir dir;
    std::string err;
    const std::vector<std::string> args = {"--normals=gl", "--method=poisson", "--edges=free", "--depth=16"};
    const double rms16 = compare_heights(dome, verbose_heights(dir, deep, args, err)).rms;
    EXPECT_EQ(err, "heightmap: codes: rounded, flat 128\n");
    const double rms8 =
        compare_heights(dome, verbose_heights(dir, fixture_8bit(w, h, 3, copy), args, err)).rms;
    printf("RMS of the heights: 16-bit source %.4f, its 8-bit copy %.4f\n", rms16, rms8);
    EXPECT_LE(rms16 * 4, rms8);
    // RGBA: green, blue and alpha hold the high bytes of the samples.
    write_fixture(dir / "in.png", deep);
    ASSERT_EQ(heightmap({"--normals=gl", dir / "in.png", dir / "out.png"}).status, 0);
    const png_file out = parse_png(read_file(dir / "out.png"));
    EXPECT_EQ(out.scanlines[2], deep.data[2]);
    EXPECT_EQ(out.scanlines[3], deep.data[4]);
    EXPECT_EQ(out.scanlines[4], deep.data[0]);
}

} // namespace
