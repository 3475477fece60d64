// The heightmap program as a user runs it: exit status, standard error and
// the bytes of the file it leaves.
#include "pngio/png_read.h"
#include "pngtest/fixture_png.h"
#include "pngtest/png_chunks.h"
#include "testing/nobody.h"
#include "testing/process.h"
#include "testing/testsupport.h"
#include "lumencrest_tools/version.h"
#include "worked_example.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>

namespace {

using bytes = std::vector<unsigned char>;

// Runs the built program in child processes on PNG files laid out in a temporary directory, then
// compares exit status, both output streams, the written files and the directory listing with what
// is expected. A test writes its fixtures, starts the program through this wrapper or, where
// redirections matter, through a shell, and reads the results back. Several tests repeat their
// runs for both methods and expect the same messages from each. Helpers forge headers an ordinary
// writer would not produce, and turn output files back into pixels, either strictly from
// unfiltered rows or through libpng.
child_result heightmap(std::vector<std::string> args, const run_options& options = {})
{
    // The list is handed on as a complete argv, so the program itself has to be element 0. args is
    // a copy, and the caller's list keeps its length.
    args.insert(args.begin(), HEIGHTMAP_PROGRAM);
    return run_program(HEIGHTMAP_PROGRAM, args, options);
}

// The default method streams its rows; poisson reads the whole source
// beside its own work and writes its rows as they are stretched. Both fail
// alike.
const std::vector<std::vector<std::string>> methods = {{"--method=scan"}, {"--method=poisson"}};

std::vector<std::string> with_operands(std::vector<std::string> args, const std::string& input,
                                       const std::string& output)
{
    // INPUT goes before OUTPUT, and both after the options. The parameter is a copy because
    // callers pass the shared lists in methods, which are used again for the next run.
    args.push_back(input);
    args.push_back(output);
    return args;
}

// The pixels of a file heightmap wrote, after checking it is the plain
// unfiltered RGBA the tool always writes.
bytes written_pixels(const std::string& file_bytes, uint32_t width, uint32_t height)
{
    png_file file = parse_png(file_bytes);
    // The whole chunk list is compared, so an ancillary chunk or a second IDAT fails here. These
    // are EXPECTs because gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(file.chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    EXPECT_EQ(file.width, width);
    EXPECT_EQ(file.height, height);
    // Colour type 6 is RGBA in the PNG standard.
    EXPECT_EQ(file.color_type, 6);
    return unfiltered_pixels(file);
}

// The pixels of a PNG file as libpng reads them, rows filtered or not.
bytes decoded_pixels(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    pixel_image image;
    // A file that did not open is caught by the && before read_png sees a null pointer, and is
    // recorded as a failure.
    EXPECT_TRUE(file && read_png(file, {}, image).ok());
    if (file)
        fclose(file);
    // A failed read may leave no pixels, which gives an empty result. Two empty results would
    // compare equal, so it is the EXPECT above that keeps a double failure from passing.
    return image.pixels
               ? bytes(image.pixels.get(), image.pixels.get() + image.row_bytes * image.format.height)
               : bytes();
}

TEST(HeightmapProgram, WritesTheWorkedExampleSilently)
{
    temp_dir dir;
    write_fixture(dir / "in.png", fixture_8bit(3, 2, 3, worked_source));
    child_result run = heightmap({dir / "in.png", dir / "out.png"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(written_pixels(read_file(dir / "out.png"), 3, 2), worked_result);
    // The exact listing shows that no temporary file is left beside the output.
    EXPECT_EQ(dir_entries(dir.path), (std::vector<std::string>{"in.png", "out.png"}));
}

TEST(HeightmapProgram, ReadsGreyAsRgb)
{
    temp_dir dir;
    fixture_image grey;
    grey.width = 2;
    grey.height = 1;
    grey.color_type = PNG_COLOR_TYPE_GRAY;
    // One sample per pixel stands for red, green and blue alike. 127 is slope 0, and 137 is a rise
    // of 137 - 127 = 10 on the step into the second pixel.
    grey.data = {127, 137}; // heights 0 and 10
    write_fixture(dir / "in.png", grey);
    child_result run = heightmap({dir / "in.png", dir / "out.png"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Red holds the height and the three source channels move to green, blue and alpha. Heights 0
    // and 10 are stretched to the full range, 0 and 255, while the slope bytes 127 and 137 pass
    // through unchanged.
    EXPECT_EQ(written_pixels(read_file(dir / "out.png"), 2, 1),
              (bytes{0, 127, 127, 127, 255, 137, 137, 137}));
}

TEST(HeightmapProgram, ReplacesItsOwnInput)
{
    temp_dir dir;
    write_fixture(dir / "map.png", fixture_8bit(3, 2, 3, worked_source));
    // INPUT and OUTPUT are one path, so the result is right only if the source is read before its
    // file is replaced.
    child_result run = heightmap({dir / "map.png", dir / "map.png"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(written_pixels(read_file(dir / "map.png"), 3, 2), worked_result);
    EXPECT_EQ(dir_entries(dir.path), std::vector<std::string>{"map.png"});
}

TEST(HeightmapProgram, WritesIntoAPipeWithoutReplacingIt)
{
    temp_dir dir;
    write_fixture(dir / "in.png", fixture_8bit(3, 2, 3, worked_source));
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO blocks until the other end is open too, so the reader needs a thread of its
    // own while the main thread waits for the program.
    std::thread reader([&] { received = read_file(dir / "pipe"); });
    child_result run = heightmap({dir / "in.png", dir / "pipe"});
    // The join must come before received is looked at, since the thread writes to it until the
    // pipe reaches end of file.
    reader.join();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(written_pixels(received, 3, 2), worked_result);
    // Zeroed first, so that a failed lstat leaves a mode that is not a FIFO and the check below
    // fails. lstat looks at the path itself, which would be a regular file had the output been
    // renamed over it.
    struct stat st {};
    lstat((dir / "pipe").c_str(), &st);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(dir_entries(dir.path), (std::vector<std::string>{"in.png", "pipe"}));
}

TEST(HeightmapProgram, VersionAlonePrintsTheReleaseNumber)
{
    child_result run = heightmap({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "heightmap " LC_VERSION "\n");
    EXPECT_EQ(run.err, "");

    // Writing to /dev/full fails with ENOSPC. Version text that could not be delivered must give
    // status 1 and not pass for success. The redirection is the reason for the shell.
    child_result full = run_program("/bin/sh", {"/bin/sh", "-c", HEIGHTMAP_PROGRAM " --version >/dev/full"});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "heightmap: standard output: No space left on device\n");
}

// A PNG file whose header claims a size its little image data does not fill.
std::string png_claiming(uint32_t width, uint32_t height)
{
    temp_dir dir;
    write_fixture(dir / "small.png", fixture_8bit(1, 1, 4, {1, 2, 3, 4}));
    std::string file = read_file(dir / "small.png");
    // The width is at offset 16, after the 8-byte signature and the 4-byte length and 4-byte type
    // of IHDR, and the height is at 20. Both are big-endian: 100000 is 0x000186A0, stored as 00 01
    // 86 A0.
    for (int i = 0; i < 4; i++) {
        file[16 + i] = static_cast<char>(width >> (24 - 8 * i));
        file[20 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    // A chunk's CRC covers its type and data, here 4 + 13 = 17 bytes from offset 12, and is stored
    // right behind them at 12 + 17 = 29. Without a fresh CRC the reader would stop at a damaged
    // header and never act on the claimed size.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(file.data() + 12), 17);
    for (int i = 0; i < 4; i++)
        file[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    return file;
}

// libpng's error twice, as the tools have always printed it.
std::string libpng_twice(const std::string& message)
{
    return "libpng error: " + message + "\nlibpng error: " + message + "\n";
}

// After libpng's lines, one that names INPUT, so that a batch of files tells
// which one failed; whether the source is streamed or read whole.
TEST(HeightmapProgram, UnreadableInputEndsWithStatusOne)
{
    temp_dir dir;
    write_fixture(dir / "good.png", fixture_8bit(3, 2, 3, worked_source));
    std::string good = read_file(dir / "good.png");
    std::string bad_crc = good;
    // Offset 20 is the top byte of the height. The stored CRC is left alone, so the header no
    // longer matches it and the changed height is not what gets reported.
    bad_crc[20] ^= 1;
    // Noise hardly compresses, so this file is long enough for a cut at half its size to fall well
    // inside the image data.
    write_fixture(dir / "large.png", fixture_8bit(300, 300, 3, noise_pixels(300, 300, 3, 5)));
    std::string large = read_file(dir / "large.png");
    const std::string in = dir / "in.png";
    // The contents go to the same path for each case, and err is the whole of standard error. The
    // truncated case drops 20 bytes: the 12-byte IEND chunk and the last 8 bytes before it.
    struct input_case {
        const char* name;
        std::string contents; // no file at all when "missing", a directory for "directory"
        std::string err;
    } cases[] = {
        {"missing", "", "heightmap: " + in + ": No such file or directory\n"},
        {"not a PNG", "hello, world\n",
         libpng_twice("Not a PNG file") + "heightmap: " + in + ": not a PNG file\n"},
        {"shorter than a signature", "\x89PN",
         libpng_twice("Read Error") + "heightmap: " + in + ": not a PNG file\n"},
        {"empty", "", libpng_twice("Read Error") + "heightmap: " + in + ": not a PNG file\n"},
        {"truncated", good.substr(0, good.size() - 20),
         libpng_twice("Read Error") + "heightmap: " + in + ": damaged or cut short\n"},
        {"cut half-way", large.substr(0, large.size() / 2),
         libpng_twice("Read Error") + "heightmap: " + in + ": damaged or cut short\n"},
        {"bad CRC", bad_crc,
         libpng_twice("IHDR: CRC error") + "heightmap: " + in + ": damaged or cut short\n"},
        {"damaged image data", damage_image_data(good, 1, 1),
         libpng_twice("IDAT: incorrect header check") + "heightmap: " + in + ": damaged or cut short\n"},
        {"huge", png_claiming(100000, 100000), "Image too large: 100000 x 100000 pixels\n"},
        {"directory", "", libpng_twice("Read Error") + "heightmap: " + in + ": Is a directory\n"},
    };
    for (const input_case& c : cases) {
        // The previous case may have left a file or a directory. unlink removes the one and rmdir
        // the other; the call that does not fit fails without effect, and so do both when nothing
        // is there.
        unlink(in.c_str());
        rmdir(in.c_str());
        if (std::string(c.name) == "directory")
            mkdir(in.c_str(), 0755);
        else if (std::string(c.name) != "missing")
            write_file(in, c.contents);
        for (const auto& method : methods) {
            SCOPED_TRACE(std::string(c.name) + " " + method.front());
            child_result run = heightmap(with_operands(method, in, dir / "out.png"));
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, c.err);
            // Checked after each run, so a failing method cannot hide behind the one before it:
            // unreadable input must not create OUTPUT.
            EXPECT_EQ(access((dir / "out.png").c_str(), F_OK), -1);
        }
    }
}

// A plain source (8-bit RGB or RGBA, not interlaced) is read without
// libpng, its heights stored over its inflated rows: the output is that of
// the same pixels read row by row through libpng (interlaced), by every
// method. --filter=auto stores the same pixels, the same bytes at any
// thread count.
TEST(HeightmapProgram, PlainSourcesAndFilteredOutput)
{
    temp_dir dir;
    for (int channels : {3, 4}) {
        fixture_image image = fixture_8bit(37, 23, channels, noise_pixels(37, 23, channels, 9));
        // Folds the noise into 117 to 137, slopes of -10 to 10 around the flat 127. A noise byte
        // of 200 gives 117 + 200 % 21 = 128. In the four-channel image the alpha bytes are folded
        // too.
        for (size_t i = 0; i < image.data.size(); i++)
            image.data[i] = static_cast<unsigned char>(117 + image.data[i] % 21);
        write_fixture(dir / "plain.png", image);
        // Only the storage order changes between the two files, so a difference in output can come
        // only from how the source was read.
        image.interlaced = true;
        write_fixture(dir / "interlaced.png", image);
        for (const auto& method : methods) {
            SCOPED_TRACE(std::to_string(channels) + " " + method.front());
            // An ASSERT, because expected.png is the reference for the rest of the pass; after a
            // failed run the file of an earlier pass could be taken for it.
            ASSERT_EQ(heightmap(with_operands(method, dir / "interlaced.png", dir / "expected.png")).status,
                      0);
            child_result run = heightmap(with_operands(method, dir / "plain.png", dir / "out.png"));
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.err, "");
            const std::string expected = read_file(dir / "expected.png");
            EXPECT_EQ(read_file(dir / "out.png"), expected);
            // Declared inside the method loop: filtered bytes are compared between thread counts,
            // not between methods or channel counts.
            std::string first;
            for (const char* threads : {"1", "3"}) {
                run_options options;
                options.env = {std::string("LC_THREADS=") + threads};
                std::vector<std::string> args = method;
                args.insert(args.begin(), "--filter=auto");
                run = heightmap(with_operands(args, dir / "plain.png", dir / "filtered.png"), options);
                EXPECT_EQ(run.status, 0);
                const std::string filtered = read_file(dir / "filtered.png");
                EXPECT_EQ(parse_png(filtered).chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
                // Filtered rows cannot go through written_pixels, which takes them as stored, so
                // libpng undoes the filters. Both files are decoded the same way.
                EXPECT_EQ(decoded_pixels(dir / "filtered.png"), decoded_pixels(dir / "expected.png"));
                // The run with one thread sets the reference and equals itself; the run with three
                // threads is the real comparison.
                if (first.empty())
                    first = filtered;
                EXPECT_EQ(filtered, first);
            }
        }
    }
}

// The address sanitizer's own reservations do not fit under a data limit.
#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#else
// Defined as 0 or 1 in either build, so the test can use it in a plain if and its body is compiled
// both ways.
#define UNDER_ADDRESS_SANITIZER 0
#endif

TEST(HeightmapProgram, FailedAllocationEndsWithStatusOne)
{
    if (UNDER_ADDRESS_SANITIZER)
        GTEST_SKIP() << "a data limit cannot be set under the address sanitizer";
    temp_dir dir;
    // The header is valid and claims 8000 x 8000 pixels, but the file holds data for a single one,
    // so it stays tiny while the memory asked for is large.
    write_file(dir / "in.png", png_claiming(8000, 8000)); // 256 MB of pixels
    run_options limits;
    // 100 << 20 is 104,857,600 bytes, well under the 8000 x 8000 x 4 = 256,000,000 the pixels
    // need, yet enough for the program to start and report the failure.
    limits.data_limit = 100L << 20;
    for (const auto& method : methods) {
        SCOPED_TRACE(method.front());
        child_result run = heightmap(with_operands(method, dir / "in.png", dir / "out.png"), limits);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "heightmap: " + dir / "in.png" + ": out of memory\n");
        // INPUT alone remains: running out of memory must leave neither an output nor a temporary
        // file.
        EXPECT_EQ(dir_entries(dir.path), std::vector<std::string>{"in.png"});
    }
}

TEST(HeightmapProgram, OutputThatCannotBeOpenedEndsWithStatusOne)
{
    temp_dir dir;
    write_fixture(dir / "in.png", fixture_8bit(3, 2, 3, worked_source));
    mkdir((dir / "directory").c_str(), 0755);
    // One path has a parent directory that does not exist, the other is itself a directory. Each
    // has its own system message, which must name the path as it was given.
    struct output_case {
        std::string path, err;
    } cases[] = {
        {dir / "missing/out.png",
         "heightmap: " + (dir / "missing/out.png") + ": No such file or directory\n"},
        {dir / "directory", "heightmap: " + (dir / "directory") + ": Is a directory\n"},
    };
    for (const output_case& c : cases) {
        for (const auto& method : methods) {
            SCOPED_TRACE(c.path + " " + method.front());
            child_result run = heightmap(with_operands(method, dir / "in.png", c.path));
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, c.err);
            // The listing is the same after each run: the missing parent is not created, the
            // directory is not replaced, and nothing temporary stays.
            EXPECT_EQ(dir_entries(dir.path), (std::vector<std::string>{"directory", "in.png"}));
        }
    }
}

// Writes fail for root too once the file size limit is reached: early, in
// libpng, for a large image, or only when the last buffer is flushed.
TEST(HeightmapProgram, FailedWriteLeavesThePreviousOutputUntouched)
{
    temp_dir dir;
    write_fixture(dir / "small.png", fixture_8bit(3, 2, 3, worked_source));
    write_fixture(dir / "large.png", fixture_8bit(300, 300, 3, noise_pixels(300, 300, 3, 5)));
    // A limit of 100 stops the large image while libpng is still writing, hence its extra line.
    // The small one fits in the output buffer, so with a limit of 0 the first write that fails is
    // the flush and libpng reports nothing.
    struct write_case {
        const char* input;
        long limit;
        std::string err;
    } cases[] = {
        {"large.png", 100,
         "libpng error: Write Error\nheightmap: " + (dir / "out.png") + ": File too large\n"},
        {"small.png", 0, "heightmap: " + (dir / "out.png") + ": File too large\n"},
    };
    for (const write_case& c : cases) {
        for (const auto& method : methods) {
            SCOPED_TRACE(std::string(c.input) + " " + method.front());
            // Written afresh before each run, by this process, which the limits for the child do
            // not bind.
            write_file(dir / "out.png", "previous contents");
            run_options limits;
            limits.file_size_limit = c.limit;
            // As a shell's ulimit -f leaves it: the program ignores SIGXFSZ itself.
            limits.file_size_signal = true;
            child_result run = heightmap(with_operands(method, dir / c.input, dir / "out.png"), limits);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, c.err);
            // The old text survives only if OUTPUT is not truncated or written before the new file
            // is complete. The listing below shows that the incomplete one is removed as well.
            EXPECT_EQ(read_file(dir / "out.png"), "previous contents");
            EXPECT_EQ(dir_entries(dir.path), (std::vector<std::string>{"large.png", "out.png", "small.png"}));
        }
    }
}

// OUTPUT /dev/stdout is written through the descriptor the shell gave: what
// the log held and what was written around the run stay.
TEST(HeightmapProgram, StandardOutputAppendsToTheShellsFile)
{
    temp_dir dir;
    write_fixture(dir / "in.png", fixture_8bit(3, 2, 3, worked_source));
    // The same image written to an ordinary file is the reference for the bytes expected in the
    // log.
    ASSERT_EQ(heightmap({dir / "in.png", dir / "out.png"}).status, 0);
    write_file(dir / "log", "old text\n");
    // The braces give both echoes and the program one descriptor opened for appending. Opening the
    // log again with truncation would lose the old text and HEADER, and replacing the file by name
    // would send TRAILER elsewhere.
    const std::string script =
        "{ echo HEADER; " + std::string(HEIGHTMAP_PROGRAM) + " in.png /dev/stdout; echo TRAILER; } >> log";
    child_result r = run_program("/bin/sh", {"sh", "-c", script}, in_dir(dir.path));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(dir / "log"), "old text\nHEADER\n" + read_file(dir / "out.png") + "TRAILER\n");
    EXPECT_EQ(dir_entries(dir.path), (std::vector<std::string>{"in.png", "log", "out.png"}));
}

// "-" reads standard input as INPUT and writes standard output as OUTPUT,
// and messages call them so; "./-" is a file of that name.
TEST(HeightmapProgram, DashIsStandardInputOrOutput)
{
    temp_dir dir;
    write_fixture(dir / "in.png", fixture_8bit(3, 2, 3, worked_source));
    write_file(dir / "text", "hello, world\n");
    mkdir((dir / "directory").c_str(), 0755);
    const std::string program = HEIGHTMAP_PROGRAM;
    for (const auto& method : methods) {
        ASSERT_EQ(heightmap(with_operands(method, dir / "in.png", dir / "expected.png")).status, 0);
        const std::string expected = read_file(dir / "expected.png");
        // Declared inside the loop because the expected bytes come from the current method. <&-
        // and >&- close a descriptor, and the next file a process opens takes the lowest free
        // number. With output closed, INPUT itself could become descriptor 1, so the expected
        // message matters: the image must not be written there.
        struct dash_case {
            std::string arguments, redirections;
            int status;
            std::string out, err;
            std::string written; // what out.png holds after the run
        } cases[] = {
            {"- -", "<in.png", 0, expected, "", ""},
            {"in.png -", "", 0, expected, "", ""},
            {"- out.png", "<in.png", 0, "", "", expected},
            {"- out.png", "<text", 1, "",
             libpng_twice("Not a PNG file") + "heightmap: standard input: not a PNG file\n", ""},
            {"- out.png", "<directory", 1, "",
             libpng_twice("Read Error") + "heightmap: standard input: Is a directory\n", ""},
            {"- out.png", "<&-", 1, "", "heightmap: standard input: Bad file descriptor\n", ""},
            {"in.png -", ">/dev/full", 1, "", "heightmap: standard output: No space left on device\n", ""},
            {"in.png -", ">&-", 1, "", "heightmap: standard output: Bad file descriptor\n", ""},
        };
        for (const dash_case& c : cases) {
            SCOPED_TRACE(method.front() + " " + c.arguments + " " + c.redirections);
            // Emptied before each case, so that the result of an earlier one cannot satisfy
            // written. An empty value there means the run put nothing into out.png.
            write_file(dir / "out.png", "");
            // The shell splits this text into words without quoting, so the program's path must
            // not contain spaces or shell characters. The file names are relative and rely on the
            // working directory passed below.
            const std::string command =
                program + " " + method.front() + " " + c.arguments + " " + c.redirections;
            child_result run = run_program("/bin/sh", {"sh", "-c", command}, in_dir(dir.path));
            EXPECT_EQ(run.status, c.status);
            EXPECT_EQ(run.out, c.out);
            EXPECT_EQ(run.err, c.err);
            EXPECT_EQ(read_file(dir / "out.png"), c.written);
        }
        // Copied from in.png for each method, since the run below replaces "-" with its own
        // output. No shell is involved, and the file is both INPUT and OUTPUT.
        write_file(dir / "-", read_file(dir / "in.png"));
        child_result run = run_program(program, {program, method.front(), "./-", "./-"}, in_dir(dir.path));
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(read_file(dir / "-"), expected);
    }
}

// An OUTPUT the user may not write is refused, not replaced behind its back.
// Root may write anything, so the tool runs as nobody.
TEST(HeightmapProgram, ReadOnlyOutputIsRefused)
{
    // An empty string means that the switch to another user is possible; otherwise it is the
    // reason shown for the skip.
    if (const std::string why = why_no_other_user(); !why.empty())
        GTEST_SKIP() << why;
    nobody_tree nobody(HEIGHTMAP_PROGRAM);
    const temp_dir& dir = nobody.root;
    // Anyone may create and rename files in this directory, so the program could replace out.png
    // by name. The refusal therefore has to come from the mode of the file itself.
    chmod(dir.path.c_str(), 0777);
    write_fixture(dir / "in.png", fixture_8bit(3, 2, 3, worked_source));
    chmod((dir / "in.png").c_str(), 0644);
    write_file(dir / "out.png", "previous contents");
    // Set after the contents are written, and read-only for everyone. The input above is made
    // readable, so that only OUTPUT can cause the error.
    chmod((dir / "out.png").c_str(), 0444);
    child_result r = nobody.run({"in.png", "out.png"}, dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "heightmap: out.png: Permission denied\n");
    EXPECT_EQ(read_file(dir / "out.png"), "previous contents");
    EXPECT_EQ(dir_entries(dir.path), (std::vector<std::string>{"heightmap", "in.png", "out.png"}));
}

} // namespace
