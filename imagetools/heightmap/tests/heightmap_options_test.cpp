// The heightmap command line: its options, where they may stand, and the
// usage errors; and the options' effect on small sources, 1 x N included.
#include "pngtest/fixture_png.h"
#include "pngtest/png_chunks.h"
#include "surfaces.h"
#include "testing/process.h"
#include "testing/testsupport.h"
#include "lumencrest_tools/version.h"
#include "worked_example.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

const std::string usage =
    "usage: heightmap [OPTION]... INPUT OUTPUT\n"
    "Turns a normal map into a height map; both files are PNG, - standing for\n"
    "standard input or output.\n"
    "  --method=scan|poisson  scan (the default) adds up the slopes along rows and\n"
    "                         columns from the top left corner; poisson finds the\n"
    "                         heights that fit all the slopes best (least squares)\n"
    "  --edges=auto|tile|free for poisson: tile when the source wraps around, free\n"
    "                         when it does not, auto (the default) to decide from\n"
    "                         the slopes\n"
    "  --normals=gl|dx|auto   the source is a unit normal map with green up (gl) or\n"
    "                         down (dx), or whichever fits its slopes (auto), not\n"
    "                         slope bytes\n"
    "  --codes=auto|rounded|truncated\n"
    "                         how the encoder of a unit normal map rounded: auto\n"
    "                         (the default) tells by its flat pixels or unit length\n"
    "  --format=rgba|grey     rgba (the default): the height in red, the source's\n"
    "                         green and blue, its red as alpha; grey: the height alone\n"
    "  --depth=8|16           bits of the height; 16 is grey (the default is 8)\n"
    "  --verbose              tell on standard error what was decided from the source\n"
    "  --filter=none|auto     none (the default) stores the output's rows as they\n"
    "                         are; auto filters each row for a smaller file\n"
    "  --help                 print this and stop\n"
    "  --version              print the release number and stop\n";

child_result heightmap(std::vector<std::string> args, const run_options& options = {})
{
    args.insert(args.begin(), HEIGHTMAP_PROGRAM);
    return run_program(HEIGHTMAP_PROGRAM, args, options);
}

TEST(HeightmapOptions, HelpPrintsEveryOptionOnStandardOutput)
{
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                                 {"in.png", "--help"},
                                                 {"--method=poisson", "--help", "a", "b", "c"}}) {
        child_result run = heightmap(args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, usage);
        EXPECT_EQ(run.err, "");
    }
    child_result version = heightmap({"--version"});
    EXPECT_EQ(version.out, "heightmap " LC_VERSION "\n");
}

// As the GNU tools: one line naming the problem, then where to find help.
TEST(HeightmapOptions, UsageErrorsNameTheProblemAndPointToHelp)
{
    temp_dir dir;
    write_fixture(dir / "in.png", fixture_8bit(3, 2, 3, worked_source));
    const std::string in = dir / "in.png", out = dir / "out.png";
    struct usage_case {
        std::vector<std::string> args;
        std::string problem;
    } cases[] = {
        {{}, "missing operand"},
        {{in}, "missing operand"},
        {{"--method=poisson", in}, "missing operand"},
        {{in, out, "c"}, "extra operand 'c'"},
        {{in, out, "c", "d"}, "extra operand 'c'"},
        {{"--x", in, out}, "unrecognized option '--x'"},
        {{in, out, "--frob=1"}, "unrecognized option '--frob=1'"},
        {{"-x", in, out}, "invalid option -- 'x'"},
        {{"--method=Poisson", in, out}, "invalid argument 'Poisson' for '--method'"},
        {{"--method", "", in, out}, "invalid argument '' for '--method'"},
        {{"--edges=wrap", in, out}, "invalid argument 'wrap' for '--edges'"},
        {{"--normals=GL", in, out}, "invalid argument 'GL' for '--normals'"},
        {{"--depth=12", in, out}, "invalid argument '12' for '--depth'"},
        {{"--depth=16x", in, out}, "invalid argument '16x' for '--depth'"},
        {{in, out, "--depth"}, "option '--depth' requires an argument"},
        {{"--help=yes", in, out}, "option '--help' doesn't allow an argument"},
        {{"--vers=1", in, out}, "option '--version' doesn't allow an argument"},
        {{"--normals=Auto", in, out}, "invalid argument 'Auto' for '--normals'"},
        {{"--ver", in, out}, "option '--ver' is ambiguous; possibilities: '--version' '--verbose'"},
        {{"--filter=all", in, out}, "invalid argument 'all' for '--filter'"},
        {{in, out, "--filter"}, "option '--filter' requires an argument"},
        {{"--format=rgba", "--depth=16", in, out},
         "options '--format=rgba' and '--depth=16' are incompatible"},
        {{"--depth=16", in, out, "--format=rgba"},
         "options '--format=rgba' and '--depth=16' are incompatible"},
        {{"--format=gray", in, out}, "invalid argument 'gray' for '--format'"},
        {{"--codes=nearest", in, out}, "invalid argument 'nearest' for '--codes'"},
    };
    for (const usage_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        child_result run = heightmap(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "heightmap: " + c.problem + "\nTry 'heightmap --help' for more information.\n");
        EXPECT_EQ(dir_entries(dir.path), std::vector<std::string>{"in.png"});
    }
}

// Options before, between or after the operands, with = or as the next
// argument, abbreviated as getopt_long allows; -- ends them.
TEST(HeightmapOptions, OptionsStandAnywhereAsGetoptLongReadsThem)
{
    temp_dir dir;
    const surface s = tileable_waves(24, 16);
    write_fixture(dir / "in.png", fixture_8bit(24, 16, 3, encode_slopes(s, 0, 1)));
    ASSERT_EQ(heightmap({"--method=poisson", "--depth=16", dir / "in.png", dir / "expected.png"}).status, 0);
    const std::string expected = read_file(dir / "expected.png");
    const std::vector<std::string> spellings[] = {
        {"--method", "poisson", "--depth", "16", dir / "in.png", dir / "out.png"},
        {dir / "in.png", "--depth=16", dir / "out.png", "--method=poisson"},
        {dir / "in.png", dir / "out.png", "--meth=poisson", "--dep", "16"},
        {"--depth=16", "--method=scan", "--method=poisson", "--", dir / "in.png", dir / "out.png"},
    };
    for (const auto& args : spellings) {
        SCOPED_TRACE(testing::PrintToString(args));
        child_result run = heightmap(args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(read_file(dir / "out.png"), expected);
    }
    // After --, a name that looks like an option is an operand.
    write_file(dir / "--depth=16", read_file(dir / "in.png"));
    child_result run =
        heightmap({"--method=poisson", "--depth=16", "--", dir / "--depth=16", dir / "dashed.png"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(read_file(dir / "dashed.png"), expected);
}

// --method=scan names the default: the same bytes as no option at all.
TEST(HeightmapOptions, ScanIsTheDefault)
{
    temp_dir dir;
    write_fixture(dir / "in.png", fixture_8bit(40, 30, 4, noise_pixels(40, 30, 4, 3)));
    ASSERT_EQ(heightmap({dir / "in.png", dir / "plain.png"}).status, 0);
    ASSERT_EQ(
        heightmap({"--method=scan", "--depth=8", "--edges=tile", dir / "in.png", dir / "scan.png"}).status,
        0);
    EXPECT_EQ(read_file(dir / "scan.png"), read_file(dir / "plain.png"));
}

} // namespace

namespace {

// The heights in the file heightmap wrote from source with args.
std::vector<double> heights_of(const temp_dir& dir, const fixture_image& source,
                               std::vector<std::string> args, const run_options& options = {})
{
    write_fixture(dir / "in.png", source);
    args.push_back(dir / "in.png");
    args.push_back(dir / "out.png");
    child_result run = heightmap(args, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    return output_heights(read_file(dir / "out.png"), source.width, source.height);
}

// The worked example's scan heights 0, -10, -10, 20, 15, -2.5 over 16 bits,
// truncated as the 8-bit red channel is.
TEST(HeightmapOptions, SixteenBitsHoldTheScanHeights)
{
    temp_dir dir;
    EXPECT_EQ(heights_of(dir, fixture_8bit(3, 2, 3, worked_source), {"--depth=16"}),
              (std::vector<double>{21845, 0, 0, 65535, 54612, 16383}));
}

// --format=grey writes the height alone: 8-bit grey holding the bytes of
// the RGBA output's red, or with --depth=16 the 16-bit grey that --depth=16
// alone gives; --format=rgba is the default.
TEST(HeightmapOptions, GreyFormatHoldsTheHeightAlone)
{
    temp_dir dir;
    write_fixture(dir / "in.png", fixture_8bit(40, 30, 3, noise_pixels(40, 30, 3, 5)));
    for (const char* method : {"--method=scan", "--method=poisson"}) {
        SCOPED_TRACE(method);
        auto run = [&](std::vector<std::string> args, const std::string& out) {
            args.insert(args.begin(), method);
            args.insert(args.end(), {dir / "in.png", dir / out});
            EXPECT_EQ(heightmap(args).status, 0);
            return read_file(dir / out);
        };
        const std::string rgba = run({}, "rgba.png");
        EXPECT_EQ(run({"--format=rgba", "--depth=8"}, "same.png"), rgba);
        const png_file grey = parse_png(run({"--format=grey"}, "grey.png"));
        EXPECT_EQ(grey.color_type, 0);
        EXPECT_EQ(grey.bit_depth, 8);
        EXPECT_EQ(output_heights(read_file(dir / "grey.png"), 40, 30), output_heights(rgba, 40, 30));
        EXPECT_EQ(run({"--format=grey", "--depth=16"}, "grey16.png"), run({"--depth=16"}, "deep.png"));
    }
}

// A source whose wrap-around slopes close every row and column is taken as
// tileable; the same heights with flat steps at the edges are not.
TEST(HeightmapOptions, AutomaticEdgesFollowTheWrapAroundSlopes)
{
    temp_dir dir;
    const surface tile = tileable_waves(48, 40), hills = bumps_and_tilt(48, 40);
    struct edge_case {
        const char* name;
        std::vector<unsigned char> slopes;
        const char* same_as;
    } cases[] = {
        {"tileable, clean", encode_slopes(tile, 0, 1), "--edges=tile"},
        {"tileable, noisy", encode_slopes(tile, 2, 1), "--edges=tile"},
        {"not tileable, clean", encode_slopes(hills, 0, 1), "--edges=free"},
        {"not tileable, noisy", encode_slopes(hills, 2, 1), "--edges=free"},
    };
    for (const edge_case& c : cases) {
        SCOPED_TRACE(c.name);
        const fixture_image source = fixture_8bit(48, 40, 3, c.slopes);
        const std::vector<double> automatic = heights_of(dir, source, {"--method=poisson", "--depth=16"});
        EXPECT_EQ(automatic, heights_of(dir, source, {"--method=poisson", "--depth=16", "--edges=auto"}));
        EXPECT_EQ(automatic, heights_of(dir, source, {"--method=poisson", "--depth=16", c.same_as}));
        EXPECT_NE(heights_of(dir, source, {"--method=poisson", "--depth=16", "--edges=tile"}),
                  heights_of(dir, source, {"--method=poisson", "--depth=16", "--edges=free"}));
    }
}

// Unit normal maps in both conventions give the surface back; nz at or
// below 1/16 counts as 1/16.
TEST(HeightmapOptions, NormalMapsInBothConventions)
{
    temp_dir dir;
    // Waves of slopes up to about 1: a normal map's usual steepness.
    surface s = tileable_waves(128, 96);
    s.at = [waves = s.at](double x, double y) { return waves(x, y) / 20; };
    for (bool green_down : {false, true}) {
        SCOPED_TRACE(green_down ? "dx" : "gl");
        const fixture_image source = fixture_8bit(128, 96, 3, encode_normals(s, normal_writer{green_down}));
        const std::string convention = green_down ? "--normals=dx" : "--normals=gl";
        height_errors e =
            compare_heights(s, heights_of(dir, source, {convention, "--method=poisson", "--depth=16"}));
        EXPECT_LE(e.rms, 0.35);
        EXPECT_LE(e.seam, 0.25);
        // The other convention turns the surface's slopes along y around.
        const std::string wrong = green_down ? "--normals=gl" : "--normals=dx";
        EXPECT_GT(compare_heights(s, heights_of(dir, source, {wrong, "--method=poisson", "--depth=16"})).rms,
                  10);
    }
    // One row: nx = -1 with nz = 0 (blue 128) is a slope of 16; blue 0 makes
    // a length of 1.41, no normal, whose slope is 0; (37, 128, 218) a slope
    // of 1. Heights 0, 16, 16, 17 by the scan.
    const fixture_image steep = fixture_8bit(4, 1, 3, {9, 9, 9, 0, 128, 128, 0, 128, 0, 37, 128, 218});
    EXPECT_EQ(heights_of(dir, steep, {"--normals=gl", "--codes=rounded", "--depth=16"}),
              (std::vector<double>{0, 61680, 61680, 65535}));
}

// --verbose tells on standard error each decision taken from the source,
// with its figure, and nothing else; without it nothing is said. The source
// is a 40 x 32 tileable unit normal map whose relief runs along y only, a
// zigzag of slopes 0.5 and -0.5 (green 185 and 70, blue 241), red at the
// flat 128 everywhere: both conventions leave no curl. Its slopes do not
// change from column to column, and from the last row to the first they
// change as from row 3 to 4, among the largest steps inside: ratio 1.00.
// Read as slope bytes, every red slope is 1, a plane rising to the right,
// which continues across the edges all the same. The same bytes with a
// flat step in the first column (red 127) do not continue: their slope
// changes by 1 from the last column to the first, and inside only from
// column 0 to 1, 1 of 39 lines, under the 99th percentile: 1 over the floor
// of 1 / 6, 6.00.
TEST(HeightmapOptions, VerboseTellsEachDecision)
{
    std::vector<unsigned char> zigzag;
    for (uint32_t y = 0; y < 32; y++)
        for (uint32_t x = 0; x < 40; x++)
            zigzag.insert(zigzag.end(), {128, static_cast<unsigned char>(y % 8 < 4 ? 185 : 70), 241});
    temp_dir dir;
    write_fixture(dir / "in.png", fixture_8bit(40, 32, 3, zigzag));
    const std::string codes = "heightmap: codes: rounded, flat 128\n";
    const std::string within = "heightmap: normals: gl (1.00, within the margin)\n";
    struct verbose_case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--normals=auto", "--method=poisson"}, codes + within + "heightmap: edges: tile (1.00)\n"},
        {{"--normals=auto"}, codes + within},
        {{"--normals=dx", "--method=poisson", "--edges=tile", "--depth=16"}, codes},
        {{"--method=poisson"}, "heightmap: edges: tile (1.00)\n"},
        {{"--method=poisson", "--edges=free"}, ""},
        {{}, ""},
    };
    for (const verbose_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {dir / "in.png", dir / "quiet.png"});
        child_result quiet = heightmap(args);
        EXPECT_EQ(quiet.status, 0);
        EXPECT_EQ(quiet.err, "");
        args.insert(args.begin(), "--verbose");
        args.back() = dir / "told.png";
        child_result told = heightmap(args);
        EXPECT_EQ(told.status, 0);
        EXPECT_EQ(told.out, "");
        EXPECT_EQ(told.err, c.err);
        EXPECT_EQ(read_file(dir / "told.png"), read_file(dir / "quiet.png"));
    }
    for (uint32_t y = 0; y < 32; y++)
        zigzag[size_t(y) * 40 * 3] = 127;
    write_fixture(dir / "in.png", fixture_8bit(40, 32, 3, zigzag));
    child_result stepped = heightmap({"--verbose", "--method=poisson", dir / "in.png", dir / "out.png"});
    EXPECT_EQ(stepped.status, 0);
    EXPECT_EQ(stepped.err, "heightmap: edges: free (columns do not continue: 6.00)\n");
}

// Every option works on sources of width or height 1.
TEST(HeightmapOptions, SourcesOneWideOrOneHigh)
{
    temp_dir dir;
    const std::vector<std::vector<std::string>> option_sets = {
        {},
        {"--method=poisson"},
        {"--method=poisson", "--edges=tile", "--depth=16"},
        {"--method=poisson", "--edges=free", "--normals=dx"},
        {"--normals=gl", "--depth=16"},
        {"--normals=auto", "--method=poisson", "--depth=16"},
        {"--normals=auto"},
    };
    for (const auto& size : {std::pair<uint32_t, uint32_t>{1, 9}, {9, 1}, {1, 1}}) {
        const fixture_image source =
            fixture_8bit(size.first, size.second, 3, noise_pixels(size.first, size.second, 3, 11));
        for (const auto& options : option_sets) {
            SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second) + " "
                         + testing::PrintToString(options));
            const std::vector<double> h = heights_of(dir, source, options);
            EXPECT_EQ(h.size(), size_t(size.first) * size.second);
        }
    }
}

// poisson takes the rows of a plain source as they are decoded, in batches
// of some rows, and an interlaced one whole: a source wide enough for
// several batches gives the same file either way, stored as RGB or RGBA, on
// one thread or two; read as a unit normal map too, whose reading is
// decided on all its rows.
TEST(HeightmapOptions, PoissonTakesEveryStoredLayoutAlike)
{
    temp_dir dir;
    const surface s = bumps_and_tilt(1500, 70);
    const std::vector<unsigned char> rgb = encode_slopes(s, 2, 9);
    std::vector<unsigned char> rgba;
    for (size_t i = 0; i < rgb.size(); i += 3)
        rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], static_cast<unsigned char>(i % 255 + 1)});
    fixture_image interlaced = fixture_8bit(1500, 70, 3, rgb);
    interlaced.interlaced = true;
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--method=poisson", "--depth=8"},
                                               {"--method=poisson", "--depth=16"},
                                               {"--method=poisson", "--depth=16", "--normals=auto"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        heights_of(dir, interlaced, args);
        const std::string whole = read_file(dir / "out.png");
        for (const char* threads : {"LC_THREADS=1", "LC_THREADS=2"}) {
            SCOPED_TRACE(threads);
            run_options options;
            options.env = {threads};
            heights_of(dir, fixture_8bit(1500, 70, 3, rgb), args, options);
            EXPECT_EQ(read_file(dir / "out.png"), whole);
            heights_of(dir, fixture_8bit(1500, 70, 4, rgba), args, options);
            // The RGBA output's alpha is the source red either way (the
            // source alpha is never 0, which would leave a normal out).
            EXPECT_EQ(read_file(dir / "out.png"), whole);
        }
    }
}

// The transforms run on LC_THREADS threads: the same count gives the same
// bytes, another count pixels at most one step apart.
TEST(HeightmapOptions, ThreadCountsAgree)
{
    temp_dir dir;
    const surface s = bumps_and_tilt(300, 200);
    const fixture_image source = fixture_8bit(300, 200, 3, encode_slopes(s, 2, 5));
    auto threads = [](const char* n) {
        run_options o;
        o.env = {std::string("LC_THREADS=") + n};
        return o;
    };
    for (const char* edges : {"--edges=tile", "--edges=free"}) {
        SCOPED_TRACE(edges);
        const std::vector<std::string> args = {"--method=poisson", "--depth=16", edges};
        const std::vector<double> one = heights_of(dir, source, args, threads("1"));
        const std::string one_file = read_file(dir / "out.png");
        heights_of(dir, source, args, threads("1"));
        EXPECT_EQ(read_file(dir / "out.png"), one_file);
        const std::vector<double> two = heights_of(dir, source, args, threads("2"));
        const std::string two_file = read_file(dir / "out.png");
        heights_of(dir, source, args, threads("2"));
        EXPECT_EQ(read_file(dir / "out.png"), two_file);
        for (size_t i = 0; i < one.size(); i++)
            ASSERT_LE(std::abs(one[i] - two[i]), 1) << i;
        // Every row and column goes through the same plan on any thread.
        EXPECT_EQ(two_file, one_file);
    }
}

// More threads than rows or columns, the rows not shared out evenly: the
// bytes stay those of one thread.
TEST(HeightmapOptions, ThreadsBeyondTheRowsAgree)
{
    temp_dir dir;
    for (const auto& size : {std::pair<uint32_t, uint32_t>{40, 2}, {2, 40}, {7, 3}}) {
        const fixture_image source = fixture_8bit(
            size.first, size.second, 3, encode_slopes(bumps_and_tilt(size.first, size.second), 2, 4));
        for (const char* edges : {"--edges=tile", "--edges=free"}) {
            SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second) + " " + edges);
            const std::vector<std::string> args = {"--method=poisson", "--depth=16", edges};
            run_options one, five;
            one.env = {"LC_THREADS=1"};
            five.env = {"LC_THREADS=5"};
            heights_of(dir, source, args, one);
            const std::string one_file = read_file(dir / "out.png");
            heights_of(dir, source, args, five);
            EXPECT_EQ(read_file(dir / "out.png"), one_file);
        }
    }
}

} // namespace

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool under_address_sanitizer = true;
#else
constexpr bool under_address_sanitizer = false;
#endif

// Memory for the source and the output but not for the transforms: the
// tool says so and ends with status 1, rather than FFTW aborting it.
TEST(HeightmapOptions, PoissonWithoutMemoryEndsWithStatusOne)
{
    if (under_address_sanitizer)
        GTEST_SKIP() << "a data limit cannot be set under the address sanitizer";
    temp_dir dir;
    write_fixture(dir / "in.png", fixture_8bit(1500, 1500, 3, noise_pixels(1500, 1500, 3, 2)));
    for (const char* threads : {"LC_THREADS=1", "LC_THREADS=2"}) {
        SCOPED_TRACE(threads);
        run_options limits;
        limits.data_limit = 40L << 20;
        limits.env = {threads};
        child_result run = heightmap({"--method=poisson", dir / "in.png", dir / "out.png"}, limits);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "heightmap: " + dir / "in.png" + ": out of memory\n");
        EXPECT_EQ(dir_entries(dir.path), std::vector<std::string>{"in.png"});
    }
}

} // namespace
