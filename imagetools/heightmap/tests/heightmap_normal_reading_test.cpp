// How a unit normal map is read, measured from its pixels: the encoder's
// rounding and the convention of green, on maps in memory.
#include "heightmap/normal_reading.h"
#include "surfaces.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

slope_source source_of(const std::vector<unsigned char>& pixels, const surface& s)
{
    return slope_source{s.width, s.height, pixels.data(), size_t(s.width) * 3, 3, slope_encoding::normals_gl};
}

// Rounded or truncated, told by the flat code of a mostly flat map, or by
// the fit to unit length of a bumpy or noisy one.
TEST(HeightmapNormalReading, CodesByTheEncodersRounding)
{
    const surface panel = riveted_panel(128, 128), bumps = scaled(bumps_and_tilt(96, 80), 1.0 / 20);
    for (bool truncate : {false, true}) {
        for (const surface* s : {&panel, &bumps}) {
            for (double sigma : {0.0, 2.0}) {
                SCOPED_TRACE(std::string(truncate ? "truncated " : "rounded ")
                             + (s == &panel ? "panel" : "bumps") + " sigma " + std::to_string(sigma));
                const std::vector<unsigned char> pixels =
                    encode_normals(*s, normal_writer{false, truncate, sigma});
                const code_figures f = MeasureCodes(source_of(pixels, *s));
                EXPECT_EQ(FlatCodesDecide(f), s == &panel && sigma == 0);
                EXPECT_EQ(CodesOf(f), truncate ? normal_codes::truncated : normal_codes::rounded);
            }
        }
    }
}

// The convention of the smaller curl, by the side of square where the two
// differ most; gl within the margin, as for relief along one direction
// only, where both give the same heights, and for a map too small to
// measure.
TEST(HeightmapNormalReading, ConventionByTheSmallerCurl)
{
    const surface waves = scaled(tileable_waves(96, 64), 1.0 / 20);
    surface ridges = waves;
    ridges.at = [](double, double y) { return 3 * std::sin(2 * M_PI * y / 16); };
    struct convention_case {
        const char* name;
        surface s;
        normal_writer writer;
        slope_encoding expected;
        bool within_margin;
    } cases[] = {
        {"waves gl", waves, {false, false, 0}, slope_encoding::normals_gl, false},
        {"waves dx", waves, {true, false, 0}, slope_encoding::normals_dx, false},
        {"waves dx, truncated, noisy", waves, {true, true, 2}, slope_encoding::normals_dx, false},
        {"ridges gl", ridges, {false, false, 0}, slope_encoding::normals_gl, true},
        {"ridges dx", ridges, {true, false, 0}, slope_encoding::normals_gl, true},
        {"waves dx, 16 x 16",
         scaled(tileable_waves(16, 16), 1.0 / 4),
         {true, false, 0},
         slope_encoding::normals_gl,
         true},
    };
    for (const convention_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> pixels = encode_normals(c.s, c.writer);
        slope_source source = source_of(pixels, c.s);
        source.codes = c.writer.truncate ? normal_codes::truncated : normal_codes::rounded;
        const convention_figures f = MeasureConvention(source);
        const convention_choice choice = ConventionOf(f);
        EXPECT_EQ(choice.encoding, c.expected);
        EXPECT_EQ(choice.within_margin, c.within_margin);
        EXPECT_EQ(choice.within_margin, choice.ratio < convention_margin);
        if (!c.within_margin) {
            EXPECT_GE(choice.ratio, 2);
        }
    }
}

} // namespace
