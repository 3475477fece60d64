// The swizzle program as a user runs it: exit status, standard error and
// the bytes of the file it leaves.
#include "pngio/png_read.h"
#include "pngtest/fixture_png.h"
#include "pngtest/png_chunks.h"
#include "testing/process.h"
#include "testing/testsupport.h"
#include "lumencrest_tools/version.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

using bytes = std::vector<unsigned char>;

// Taken by value because the program's own path goes in front as argv[0]; callers pass only what a
// user would type after the name. Tests that need limits, a working directory or a shell call
// run_program themselves and put argv[0] in by hand.
child_result swizzle(std::vector<std::string> args)
{
    args.insert(args.begin(), SWIZZLE_PROGRAM);
    return run_program(SWIZZLE_PROGRAM, args);
}

// What the tests compare of an output file: the colour type from its header (2 for RGB, 6 for
// RGBA) and its pixel bytes, row after row.
struct written_image {
    int color_type = 0;
    bytes pixels;
};

// Parses the file by its chunks, without libpng's reader, and also expects exactly one IDAT and no
// chunk beyond the three a PNG of this kind needs. It serves outputs of the default filter; the
// --filter=auto runs are compared through decoded.
written_image written(const std::string& path)
{
    png_file file = parse_png(read_file(path));
    EXPECT_EQ(file.chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    return {file.color_type, unfiltered_pixels(file)};
}

TEST(SwizzleProgram, RebuildsPixelsFromThePatternSilently)
{
    temp_dir dir;
    write_fixture(dir / "rgba.png", fixture_8bit(2, 1, 4, {10, 20, 30, 200, 1, 2, 3, 4}));
    write_fixture(dir / "rgb.png", fixture_8bit(2, 1, 3, {10, 20, 30, 1, 2, 3}));
    // With bgrA the pixel 10 20 30 200 gives 30 20 10 and 255 - 200 = 55. Letters after the fourth
    // change nothing, and positions the pattern leaves out are filled with red: gb gives 20 30 10
    // 10. An RGB source has three output channels, so the x of Gbrx goes unused and 10 20 30 gives
    // 255 - 20 = 235, then 30 and 10.
    struct run_case {
        std::vector<std::string> args;
        int color_type;
        bytes pixels;
    } cases[] = {
        {{"rgba.png", "bgrA"}, 6, {30, 20, 10, 55, 3, 2, 1, 251}},
        {{"rgba.png", "bgrAxyz"}, 6, {30, 20, 10, 55, 3, 2, 1, 251}},
        {{"rgba.png", "gb"}, 6, {20, 30, 10, 10, 2, 3, 1, 1}},
        {{"rgb.png", "Gbrx"}, 2, {235, 30, 10, 253, 3, 1}},
    };
    for (const run_case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        std::vector<std::string> args = c.args;
        args[0] = (dir / args[0]);
        // The case lists only the source's name and the pattern. OUTPUT has to go between them,
        // because operands are told apart by position alone.
        args.insert(args.begin() + 1, dir / "out.png");
        child_result run = swizzle(args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
        written_image out = written(dir / "out.png");
        EXPECT_EQ(out.color_type, c.color_type);
        EXPECT_EQ(out.pixels, c.pixels);
    }
}

TEST(SwizzleProgram, WritesEverySourceAsEightBitRgbOrRgba)
{
    temp_dir dir;
    fixture_image palette;
    palette.width = 2;
    palette.height = 1;
    palette.color_type = PNG_COLOR_TYPE_PALETTE;
    // The pixels are indexes into the palette, so the second entry, 40 50 60, comes out first.
    palette.data = {1, 0};
    palette.palette = {{10, 20, 30}, {40, 50, 60}};
    fixture_image palette_trns = palette;
    // The tRNS chunk may be shorter than the palette, and entries past its end are opaque. Here
    // only entry 0 has an alpha, 99, so the first pixel, which uses entry 1, gets 255. The chunk's
    // presence alone turns the output from RGB into RGBA.
    palette_trns.palette_alpha = {99};
    fixture_image grey;
    grey.width = 2;
    grey.height = 1;
    grey.color_type = PNG_COLOR_TYPE_GRAY;
    grey.data = {7, 250};
    // With the depth set to 16, these eight bytes are one pixel of four samples, high byte first.
    // The output keeps 0x12 of 0x1234, 0x56 of 0x5678 and so on.
    fixture_image deep = fixture_8bit(1, 1, 4, {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0});
    deep.bit_depth = 16;
    struct source_case {
        const char* name;
        fixture_image image;
        int color_type;
        bytes pixels;
    } cases[] = {
        {"palette", palette, 2, {40, 50, 60, 10, 20, 30}},
        {"palette with tRNS", palette_trns, 6, {40, 50, 60, 255, 10, 20, 30, 99}},
        {"grey", grey, 2, {7, 7, 7, 250, 250, 250}},
        {"16-bit", deep, 6, {0x12, 0x56, 0x9a, 0xde}},
    };
    for (const source_case& c : cases) {
        SCOPED_TRACE(c.name);
        write_fixture(dir / "in.png", c.image);
        child_result run = swizzle({dir / "in.png", dir / "out.png", "rgba"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        written_image out = written(dir / "out.png");
        EXPECT_EQ(out.color_type, c.color_type);
        EXPECT_EQ(out.pixels, c.pixels);
    }
}

// The whole help text, compared byte for byte, so any change to swizzle_usage has to be repeated
// here.
const std::string usage = "usage: swizzle [OPTION]... INPUT OUTPUT PATTERN\n"
                          "Rebuilds every pixel of INPUT from PATTERN into OUTPUT; both files are PNG,\n"
                          "- standing for standard input or output. PATTERN's letters fill red, green,\n"
                          "blue and alpha in turn: r, g, b or a copies that source channel, R, G, B or A\n"
                          "copies it inverted (255 minus it), anything else copies red.\n"
                          "  --filter=none|auto     none (the default) stores the output's rows as they\n"
                          "                         are; auto filters each row for a smaller file\n"
                          "  --help                 print this and stop\n"
                          "  --version              print the release number and stop\n";

// Options stand before INPUT; --help and --version win over any operands.
TEST(SwizzleProgram, HelpAndVersionPrintOnStandardOutput)
{
    // getopt_long accepts an unambiguous beginning of a long option, so --vers counts as
    // --version. In the last case --help wins although --version stands before it, and three stray
    // operands do not make it a usage error.
    struct print_case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"--version"}, "swizzle " LC_VERSION "\n"},
        {{"--version", "out.png"}, "swizzle " LC_VERSION "\n"},
        {{"--vers"}, "swizzle " LC_VERSION "\n"},
        {{"--help"}, usage},
        {{"--version", "--help", "a", "b", "c"}, usage},
    };
    for (const print_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        child_result run = swizzle(c.args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
    // Every write to /dev/full fails with ENOSPC. The run has to notice that its text never
    // arrived and end with 1, not with the 0 of a successful --version. The shell is there only
    // for the redirection.
    child_result full = run_program("/bin/sh", {"/bin/sh", "-c", SWIZZLE_PROGRAM " --version >/dev/full"});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "swizzle: standard output: No space left on device\n");
}

// As the GNU tools: one line naming the problem, then where to find help.
// After INPUT nothing is an option, so a pattern may begin with '-'.
TEST(SwizzleProgram, UsageErrorsNameTheProblemAndPointToHelp)
{
    temp_dir dir;
    write_fixture(dir / "in.png", fixture_8bit(1, 1, 3, {1, 2, 3}));
    const std::string in = dir / "in.png", out = dir / "out.png";
    // The rows fix a few finer points. A bare -- does not count as an operand. An abbreviated
    // option is reported by its full name, --ver=1 as '--version'. A malformed --help=yes is an
    // error even though a plain --help wins over operands. In the last row --x comes after INPUT,
    // so it is an extra operand and not an unrecognized option.
    struct usage_case {
        std::vector<std::string> args;
        std::string problem;
    } cases[] = {
        {{}, "missing operand"},
        {{in}, "missing operand"},
        {{in, out}, "missing operand"},
        {{"--", in, out}, "missing operand"},
        {{"--x", in, out, "rgba"}, "unrecognized option '--x'"},
        {{"--x=1", in, out, "rgba"}, "unrecognized option '--x=1'"},
        {{"-q", in, out, "rgba"}, "invalid option -- 'q'"},
        {{"--help=yes", in, out, "rgba"}, "option '--help' doesn't allow an argument"},
        {{"--ver=1"}, "option '--version' doesn't allow an argument"},
        {{"--filter=best", in, out, "rgba"}, "invalid argument 'best' for '--filter'"},
        {{"--filter"}, "option '--filter' requires an argument"},
        {{"--filter=auto", "--", in, out}, "missing operand"},
        {{in, out, "rgba", "ignored"}, "extra operand 'ignored'"},
        {{in, out, "-rgb", "--x"}, "extra operand '--x'"},
    };
    for (const usage_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        child_result run = swizzle(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "swizzle: " + c.problem + "\nTry 'swizzle --help' for more information.\n");
        // Seeing in.png alone shows that the error was found before any output was created. This
        // matters most for the rows that do name a usable OUTPUT.
        EXPECT_EQ(dir_entries(dir.path), std::vector<std::string>{"in.png"});
    }
    // Here the dash is simply a letter that means red. On the pixel 1 2 3 the pattern -rgb gives
    // red, red, green, which is 1 1 2, and its fourth letter has no channel to fill. The result is
    // the same whether or not -- ends the options.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{in, out, "-rgb"}, {"--", in, out, "-rgb"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        child_result run = swizzle(args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(written(out).pixels, (bytes{1, 1, 2}));
    }
}

// A batch typed with one operand too many names two sources: the second
// one, taken for OUTPUT, stays as it was.
TEST(SwizzleProgram, AnOperandAfterThePatternLeavesEveryFileAlone)
{
    temp_dir dir;
    write_fixture(dir / "a.png", fixture_8bit(1, 1, 3, {1, 2, 3}));
    write_fixture(dir / "b.png", fixture_8bit(1, 1, 3, {4, 5, 6}));
    mkdir((dir / "outdir").c_str(), 0755);
    const std::string b = read_file(dir / "b.png");
    // By position b.png is OUTPUT and outdir/ is PATTERN, which leaves rgba as the operand too
    // many, and that is the one the message names.
    child_result run = swizzle({dir / "a.png", dir / "b.png", dir / "outdir/", "rgba"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "swizzle: extra operand 'rgba'\nTry 'swizzle --help' for more information.\n");
    EXPECT_EQ(read_file(dir / "b.png"), b);
    EXPECT_EQ(dir_entries(dir / "outdir"), std::vector<std::string>{});
}

// The pixels of a PNG file as libpng reads them, rows filtered or not.
bytes decoded(const std::string& path)
{
    // If the file cannot be opened, && keeps read_png from being called with a null FILE. An image
    // without pixels gives an empty vector, so a failure here shows up as failed expectations in
    // the caller and not as a crash.
    FILE* file = fopen(path.c_str(), "rb");
    pixel_image image;
    EXPECT_TRUE(file && read_png(file, {}, image).ok());
    if (file)
        fclose(file);
    return image.pixels
               ? bytes(image.pixels.get(), image.pixels.get() + image.row_bytes * image.format.height)
               : bytes();
}

// Options stand before INPUT; -- ends them, so that INPUT may begin with -.
// --filter=none is the default's bytes; auto the same pixels in filtered
// rows, the same bytes on any thread count.
TEST(SwizzleProgram, FilterOptionBeforeTheOperands)
{
    temp_dir dir;
    bytes smooth(64 * 48 * 4);
    // A row is 64 * 4 = 256 bytes, so i / 4 % 64 is the column and i / 256 the row. The pixel in
    // column 5 of row 2 is 5 * 3 + 2 = 17 in all four channels, and the largest value, 63 * 3 + 47
    // = 236, does not wrap. Neighbours differ by a constant, which row filters turn into long runs
    // of equal bytes.
    for (size_t i = 0; i < smooth.size(); i++)
        smooth[i] = static_cast<unsigned char>(i / 4 % 64 * 3 + i / 256);
    // The leading dash matters in the loop below, which runs inside the directory and passes the
    // bare name -in.png; without -- it would be read as options.
    write_fixture(dir / "-in.png", fixture_8bit(64, 48, 4, smooth));
    ASSERT_EQ(swizzle({"--", dir / "-in.png", dir / "default.png", "bgrA"}).status, 0);
    const std::string unfiltered = read_file(dir / "default.png");
    const bytes pixels = decoded(dir / "default.png");
    std::string auto_bytes;
    // When --filter is given twice, the last one wins, as the two mixed rows show in both
    // directions. The two runs that end up with auto use 1 and 4 threads, so that their files can
    // be compared with each other.
    const struct {
        std::vector<std::string> options;
        const char* threads;
        bool filtered;
    } cases[] = {
        {{"--filter=none", "--"}, "2", false},
        {{"--filter=auto", "--"}, "1", true},
        {{"--filter=none", "--filter=auto", "--"}, "4", true},
        {{"--filter=auto", "--filter=none", "--"}, "1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options[0] + " " + c.options[1]);
        std::vector<std::string> args = c.options;
        for (const char* operand : {"-in.png", "out.png", "bgrA"})
            args.push_back(operand);
        args.insert(args.begin(), SWIZZLE_PROGRAM);
        run_options in_tree = in_dir(dir.path);
        in_tree.env = {std::string("LC_THREADS=") + c.threads};
        child_result run = run_program(SWIZZLE_PROGRAM, args, in_tree);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        std::string out = read_file(dir / "out.png");
        EXPECT_EQ(decoded(dir / "out.png"), pixels);
        // Without filtering the file must equal the default run's byte for byte. With auto the
        // pixels have already been compared, and the file must also be smaller, which shows that
        // filters were really applied.
        if (!c.filtered) {
            EXPECT_EQ(out, unfiltered);
            continue;
        }
        EXPECT_LT(out.size(), unfiltered.size());
        // The first auto run supplies the reference and is compared with itself; the check takes
        // effect on the second, made with another thread count.
        if (auto_bytes.empty())
            auto_bytes = out;
        EXPECT_EQ(out, auto_bytes);
    }
}

// libpng's error twice, as the tools have always printed it.
std::string libpng_twice(const std::string& message)
{
    return "libpng error: " + message + "\nlibpng error: " + message + "\n";
}

// One line names INPUT, after libpng's lines where libpng saw the file; the
// signature is swizzle's own check. Streamed or read whole, alike.
TEST(SwizzleProgram, UnreadableInputEndsWithStatusOne)
{
    temp_dir dir;
    write_fixture(dir / "good.png", fixture_8bit(4, 4, 3, noise_pixels(4, 4, 3, 3)));
    std::string good = read_file(dir / "good.png");
    // Noise hardly compresses, so this file stays close to its 270000 bytes of pixels, and half of
    // it ends well inside the image data.
    write_fixture(dir / "large.png", fixture_8bit(300, 300, 3, noise_pixels(300, 300, 3, 5)));
    std::string large = read_file(dir / "large.png");
    const std::string in = dir / "in.png";
    // Only inputs that begin with the full eight-byte signature reach libpng, so the shorter or
    // foreign ones get swizzle's line alone. IEND takes up 12 bytes, so cutting off 20 also
    // removes the last 8 bytes of the chunk before it.
    struct input_case {
        const char* name;
        std::string contents; // no file at all when "missing", a directory for "directory"
        std::string err;
    } cases[] = {
        {"missing", "", "swizzle: " + in + ": No such file or directory\n"},
        {"not a PNG", "hello, world\n", "swizzle: " + in + ": not a PNG file\n"},
        {"shorter than a signature", "\x89PN", "swizzle: " + in + ": not a PNG file\n"},
        {"empty", "", "swizzle: " + in + ": not a PNG file\n"},
        {"directory", "", "swizzle: " + in + ": Is a directory\n"},
        {"signature only", good.substr(0, 8),
         libpng_twice("Read Error") + "swizzle: " + in + ": damaged or cut short\n"},
        {"truncated", good.substr(0, good.size() - 20),
         libpng_twice("Read Error") + "swizzle: " + in + ": damaged or cut short\n"},
        {"cut half-way", large.substr(0, large.size() / 2),
         libpng_twice("Read Error") + "swizzle: " + in + ": damaged or cut short\n"},
        {"damaged image data", damage_image_data(good, 1, 1),
         libpng_twice("IDAT: incorrect header check") + "swizzle: " + in + ": damaged or cut short\n"},
    };
    for (const input_case& c : cases) {
        // The previous case may have left a file or an empty directory under this name. One of the
        // two calls removes it and the other fails without effect, so the results are not checked.
        unlink(in.c_str());
        rmdir(in.c_str());
        // The name is a const char*, and comparing it directly with a literal would compare
        // addresses, hence the std::string.
        if (std::string(c.name) == "directory")
            mkdir(in.c_str(), 0755);
        else if (std::string(c.name) != "missing")
            write_file(in, c.contents);
        // A new OUTPUT is written while INPUT is read; standard output after.
        for (const std::string& output : {dir / "out.png", std::string("/dev/stdout")}) {
            SCOPED_TRACE(std::string(c.name) + " to " + output);
            child_result run = swizzle({in, output, "rgba"});
            EXPECT_EQ(run.status, 1);
            // Even with /dev/stdout as OUTPUT nothing may come out, so no part of an image is sent
            // before the source has been read to its end.
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, c.err);
            // A new OUTPUT is begun while the source is still being read, so a failed read must
            // also clear away what was started.
            EXPECT_EQ(access((dir / "out.png").c_str(), F_OK), -1);
        }
    }
}

// "-" reads standard input as INPUT and writes standard output as OUTPUT,
// and messages call them so; "./-" is a file of that name.
TEST(SwizzleProgram, DashIsStandardInputOrOutput)
{
    temp_dir dir;
    write_fixture(dir / "in.png", fixture_8bit(300, 200, 4, noise_pixels(300, 200, 4, 6)));
    write_file(dir / "text", "hello, world\n");
    mkdir((dir / "directory").c_str(), 0755);
    ASSERT_EQ(swizzle({dir / "in.png", dir / "expected.png", "bgrA"}).status, 0);
    const std::string expected = read_file(dir / "expected.png");
    // <&- and >&- make the shell close the descriptor, so the first read or write fails with
    // EBADF. /dev/full accepts the open and refuses the data, which is why only that case has
    // libpng's write error in front. The messages say "standard input" and "standard output" where
    // a file's path would stand.
    struct dash_case {
        std::string arguments, redirections;
        int status;
        std::string out, err;
        std::string written; // what out.png holds after the run
    } cases[] = {
        {"- - bgrA", "<in.png", 0, expected, "", ""},
        {"in.png - bgrA", "", 0, expected, "", ""},
        {"- out.png bgrA", "<in.png", 0, "", "", expected},
        {"- out.png bgrA", "<text", 1, "", "swizzle: standard input: not a PNG file\n", ""},
        {"- out.png bgrA", "<directory", 1, "", "swizzle: standard input: Is a directory\n", ""},
        {"- out.png bgrA", "<&-", 1, "", "swizzle: standard input: Bad file descriptor\n", ""},
        {"in.png - bgrA", ">/dev/full", 1, "",
         "libpng error: Write Error\nswizzle: standard output: No space left on device\n", ""},
        {"in.png - bgrA", ">&-", 1, "", "swizzle: standard output: Bad file descriptor\n", ""},
    };
    for (const dash_case& c : cases) {
        SCOPED_TRACE(c.arguments + " " + c.redirections);
        // Emptied before each run, so a case that expects "" in out.png shows that the run either
        // wrote elsewhere or failed without touching it.
        write_file(dir / "out.png", "");
        // The shell splits the arguments and applies the redirections. The names in them are
        // relative, so the command has to run inside the directory.
        const std::string command = std::string(SWIZZLE_PROGRAM) + " " + c.arguments + " " + c.redirections;
        child_result run = run_program("/bin/sh", {"sh", "-c", command}, in_dir(dir.path));
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(read_file(dir / "out.png"), c.written);
    }
    // The file named - is both INPUT and OUTPUT here. Had ./- been taken for the standard streams,
    // the file would keep its old bytes and the image would appear in run.out.
    write_file(dir / "-", read_file(dir / "in.png"));
    child_result run =
        run_program(SWIZZLE_PROGRAM, {SWIZZLE_PROGRAM, "./-", "./-", "bgrA"}, in_dir(dir.path));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_file(dir / "-"), expected);
}

TEST(SwizzleProgram, OutputThatCannotBeOpenedEndsWithStatusOne)
{
    temp_dir dir;
    write_fixture(dir / "in.png", fixture_8bit(1, 1, 3, {1, 2, 3}));
    mkdir((dir / "directory").c_str(), 0755);
    child_result run = swizzle({dir / "in.png", dir / "directory", "rgba"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "swizzle: " + (dir / "directory") + ": Is a directory\n");
    // The directory is still there and nothing has been left beside it.
    EXPECT_EQ(dir_entries(dir.path), (std::vector<std::string>{"directory", "in.png"}));
}

// Written while its source is still being read, OUTPUT may be INPUT itself:
// the new file takes the name only once the old one is read to its end.
TEST(SwizzleProgram, ReplacesItsOwnInput)
{
    temp_dir dir;
    // At 600 x 500 x 4 = 1200000 bytes of noise the source is far larger than an ordinary read
    // buffer, so overwriting it too early would destroy data not yet read.
    bytes pixels = noise_pixels(600, 500, 4, 8);
    write_fixture(dir / "map.png", fixture_8bit(600, 500, 4, pixels));
    child_result run = swizzle({dir / "map.png", dir / "map.png", "RGBA"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // RGBA inverts all four channels, alpha included, so the expected image is the source with
    // each byte b replaced by 255 - b.
    for (unsigned char& b : pixels)
        b = static_cast<unsigned char>(255 - b);
    EXPECT_EQ(unfiltered_pixels(parse_png(read_file(dir / "map.png"))), pixels);
    EXPECT_EQ(dir_entries(dir.path), std::vector<std::string>{"map.png"});
}

// A write that fails half-way, written while reading or after: libpng's line,
// then OUTPUT and the reason; the old OUTPUT stays.
TEST(SwizzleProgram, FailedWriteNamesTheOutputAfterLibpngsLine)
{
    temp_dir dir;
    write_fixture(dir / "in.png", fixture_8bit(300, 300, 4, noise_pixels(300, 300, 4, 2)));
    fixture_image interlaced = fixture_8bit(300, 300, 4, noise_pixels(300, 300, 4, 2));
    // An interlaced PNG spreads its rows over several passes and has them complete only after the
    // last one, so this input covers writing after the read, and in.png covers writing during it.
    interlaced.interlaced = true;
    write_fixture(dir / "interlaced.png", interlaced);
    for (const char* input : {"in.png", "interlaced.png"}) {
        SCOPED_TRACE(input);
        write_file(dir / "out.png", "previous contents");
        run_options limits;
        // The 300 x 300 x 4 = 360000 bytes of noise cannot shrink below 100000, so the limit is
        // reached partway through the output and not when it is opened.
        limits.file_size_limit = 100000;
        // As a shell's ulimit -f leaves it: the program ignores SIGXFSZ itself.
        limits.file_size_signal = true;
        child_result run =
            run_program(SWIZZLE_PROGRAM, {SWIZZLE_PROGRAM, dir / input, dir / "out.png", "bgrA"}, limits);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "libpng error: Write Error\nswizzle: " + (dir / "out.png") + ": File too large\n");
        EXPECT_EQ(read_file(dir / "out.png"), "previous contents");
        // Neither path may leave a half-written file behind.
        EXPECT_EQ(dir_entries(dir.path), (std::vector<std::string>{"in.png", "interlaced.png", "out.png"}));
    }
}

// The address sanitizer's own reservations do not fit under a data limit.
#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#else
// Defined as 0, not left undefined, so that the tests can ask with a plain if and the code after
// the skip is compiled in both kinds of build.
#define UNDER_ADDRESS_SANITIZER 0
#endif

// A source whose header claims 8000 x 8000 pixels (256 MB) under a data
// limit: read whole, as for standard output, its pixels find no room, and
// the file is named as a failed read is.
TEST(SwizzleProgram, ASourceTooLargeForMemoryIsNamed)
{
    if (UNDER_ADDRESS_SANITIZER)
        GTEST_SKIP() << "a data limit cannot be set under the address sanitizer";
    temp_dir dir;
    write_fixture(dir / "small.png", fixture_8bit(1, 1, 4, {1, 2, 3, 4}));
    std::string file = read_file(dir / "small.png");
    // The length has to be given because the literal starts with null bytes, which would otherwise
    // end the string at once. The bytes 00 00 1f 40 are 8000, high byte first, as PNG stores its
    // integers.
    const std::string claim = std::string("\0\0\x1f\x40", 4);
    // After the 8 bytes of signature come IHDR's length and type, 4 bytes each, so the width is at
    // offset 16 and the height at 20.
    file.replace(16, 4, claim);
    file.replace(20, 4, claim);
    // A chunk's CRC covers its type and data but not its length: 4 + 13 = 17 bytes from offset 12.
    // It is stored right behind them at 29, high byte first. With the old CRC the header itself
    // would be rejected and the claimed size never tried.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(file.data() + 12), 17);
    for (int i = 0; i < 4; i++)
        file[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    write_file(dir / "in.png", file);
    run_options limits;
    // 100 MiB leaves room for the program but not for 8000 * 8000 * 4 = 256000000 bytes of pixels.
    // The file holds data for one pixel only, yet the expected message is about memory, not about
    // a damaged file.
    limits.data_limit = 100L << 20;
    child_result run = run_program(SWIZZLE_PROGRAM, {SWIZZLE_PROGRAM, dir / "in.png", "-", "rgba"}, limits);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "swizzle: " + (dir / "in.png") + ": out of memory\n");
}

// Under a data limit some deflate threads, their stacks or their buffers
// cannot be had. A run either writes the same file as without the limit,
// the threads it got doing the work, or fails with "Out of memory", the old
// OUTPUT kept and nothing left beside it.
TEST(SwizzleProgram, RunningOutOfMemoryWhileDeflatingKeepsTheOldOutput)
{
    if (UNDER_ADDRESS_SANITIZER)
        GTEST_SKIP() << "a data limit cannot be set under the address sanitizer";
    // Set in this process for the runs below, and fixed so that the memory needed does not depend
    // on the number of processors.
    setenv("LC_THREADS", "7", 1);
    temp_dir dir;
    write_fixture(dir / "in.png", fixture_8bit(1024, 1024, 4, noise_pixels(1024, 1024, 4, 5)));
    // A run without a limit supplies the bytes that each successful limited run must reproduce,
    // however many threads it managed to start.
    ASSERT_EQ(swizzle({dir / "in.png", dir / "new.png", "bgrA"}).status, 0);
    const std::string expected = read_file(dir / "new.png");
    int failed = 0, written = 0;
    // Sixteen limits, from 10 to 70 MiB in steps of 4, so that allocation fails at different
    // points of the run.
    for (long mib = 10; mib <= 70; mib += 4) {
        SCOPED_TRACE(mib);
        write_file(dir / "out.png", "old");
        run_options limits;
        limits.data_limit = mib << 20;
        child_result run =
            run_program(SWIZZLE_PROGRAM, {SWIZZLE_PROGRAM, dir / "in.png", dir / "out.png", "bgrA"}, limits);
        // Which limits succeed depends on the system, so either outcome is accepted for a given
        // limit, but each has its own strict conditions.
        if (run.status == 0) {
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(read_file(dir / "out.png"), expected);
            ++written;
        } else {
            EXPECT_EQ(run.status, 1);
            // This message stands without the "swizzle: " prefix and without a file name, unlike
            // the one for a source too large to read.
            EXPECT_EQ(run.err, "Out of memory\n");
            EXPECT_EQ(read_file(dir / "out.png"), "old");
            ++failed;
        }
        EXPECT_EQ(dir_entries(dir.path), (std::vector<std::string>{"in.png", "new.png", "out.png"}));
    }
    // The environment belongs to the whole test process, and tests run later would otherwise
    // inherit the seven threads.
    unsetenv("LC_THREADS");
    // Both outcomes must occur, or the range of limits no longer straddles the point where memory
    // suffices and one branch goes untested. If the program's memory use changes, the range has to
    // move with it.
    EXPECT_GT(failed, 0);
    EXPECT_GT(written, 0);
}

} // namespace
