// Fault injection for the image tools' OUTPUT: a file size limit, a full file
// system, a kill at a random moment and a source found bad half-way must
// each leave OUTPUT whole, either as it was or as the tool made it, and a
// tool that could not write it must end with a failure status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testing/faults.h"
#include "testing/process.h"
#include "testing/testsupport.h"
#include "testing/users.h"
#include "toolio/pngio_shims.h"

namespace {

constexpr long page = 4096;
// Large enough that WritePNG deflates the tools' output in three segments,
// on the three threads that LC_THREADS asks for in each test.
constexpr uint32_t noise_size = 400;
const std::string old_output = "the old output\n";

struct tool {
    const char* name;
    const char* program;
    std::vector<std::string> options;
};

const tool tools[] = {{"heightmap", HEIGHTMAP_PROGRAM, {}}, {"swizzle", SWIZZLE_PROGRAM, {"bgrA"}}};

// An RGBA image of random pixels, which compresses badly and so makes an
// OUTPUT of many pages.
void write_noise_png(const std::string& path, uint32_t size)
{
    std::mt19937 random(size);
    auto pixels = static_cast<unsigned char*>(std::malloc(size * size * 4));
    for (uint32_t i = 0; i < size * size * 4; ++i)
        pixels[i] = static_cast<unsigned char>(random());
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(WritePNG(f, pixels, size, size, 8, 1), 1);
    std::fclose(f);
}

std::vector<std::string> command(const tool& t, const std::string& input, const std::string& output)
{
    std::vector<std::string> argv = {t.program, input, output};
    argv.insert(argv.end(), t.options.begin(), t.options.end());
    return argv;
}

// Runs the tool to its end under a file size limit (none when negative) and
// gives its exit status.
int run_to_end(const std::vector<std::string>& argv, long file_size_limit = -1)
{
    run_options options;
    options.file_size_limit = file_size_limit;
    return run_program(argv[0], argv, options).status;
}

// OUTPUT as the tool writes it when nothing goes wrong.
std::string clean_output(const tool& t, const std::string& input)
{
    temp_dir dir;
    EXPECT_EQ(run_to_end(command(t, input, dir / "out.png")), 0);
    return read_file(dir / "out.png");
}

std::string trial_line(int status, const std::string& now, const std::string& new_output,
                       const std::string& left)
{
    std::string state = now == old_output ? "old" : now == new_output ? "new" : "broken";
    return std::to_string(status) + " " + state + " [" + left + "]\n";
}

// A failed run ends with status 1 and keeps the old OUTPUT; a finished one
// ends with 0 and wrote the new OUTPUT. Nothing else is left behind.
void expect_old_or_new(const std::string& trials, const std::string& expected_left, const std::string& fault)
{
    std::istringstream lines(trials);
    std::string line;
    int old_kept = 0, new_written = 0;
    while (std::getline(lines, line)) {
        if (line == "1 old [" + expected_left + "]")
            ++old_kept;
        else if (line == "0 new [" + expected_left + "]")
            ++new_written;
        else
            ADD_FAILURE() << fault << ": trial " << old_kept + new_written << " gave " << line;
    }
    EXPECT_GT(old_kept, 0);
    EXPECT_GT(new_written, 0);
    std::printf("%s: %d trials, %d kept the old OUTPUT, %d wrote the new one\n", fault.c_str(),
                old_kept + new_written, old_kept, new_written);
}

// Removes every entry but in.png and out.png; true when there was one.
bool remove_strays(const std::string& dir)
{
    bool found = false;
    for (const std::string& name : dir_entries(dir)) {
        if (name != "in.png" && name != "out.png") {
            std::filesystem::remove_all(dir + "/" + name);
            found = true;
        }
    }
    return found;
}

} // namespace

TEST(ImageFaults, FileSizeLimitLeavesTheOldOutputOrTheNewOne)
{
    setenv("LC_THREADS", "3", 1);
    temp_dir dir;
    write_noise_png(dir / "in.png", noise_size);
    for (const tool& t : tools) {
        const std::string new_output = clean_output(t, dir / "in.png");
        std::string trials;
        const long steps = 30, largest = long(new_output.size()) + 100;
        for (long step = 0; step <= steps; ++step) {
            write_file(dir / "out.png", old_output);
            int status = run_to_end(command(t, dir / "in.png", dir / "out.png"), largest * step / steps);
            trials += trial_line(status, read_file(dir / "out.png"), new_output, entries_of(dir.path));
        }
        expect_old_or_new(trials, "in.png out.png", std::string(t.name) + ", file size limit");
    }
}

TEST(ImageFaults, FullFileSystemLeavesTheOldOutputOrTheNewOne)
{
    setenv("LC_THREADS", "3", 1);
    temp_dir dir;
    write_noise_png(dir / "in.png", noise_size);
    for (const tool& t : tools) {
        const std::string new_output = clean_output(t, dir / "in.png");
        const long pages = long(new_output.size()) / page + 1;
        temp_dir small;
        child_result r = in_small_filesystem(small.path, 3 * pages * page, [&] {
            const long steps = 40;
            for (long step = 0; step <= steps; ++step) {
                long free_pages = (pages + 1) * step / steps;
                std::remove((small / "filler").c_str());
                write_file(small / "out.png", old_output);
                fill_until_free(small.path, uint64_t(free_pages * page));
                int status = run_to_end(command(t, dir / "in.png", small / "out.png"));
                std::string line =
                    trial_line(status, read_file(small / "out.png"), new_output, entries_of(small.path));
                std::fputs(line.c_str(), stdout);
            }
        });
        if (r.out == "no mount\n")
            GTEST_SKIP() << "no private mount namespace for a small file system";
        ASSERT_EQ(r.status, 0);
        expect_old_or_new(r.out, "filler out.png", std::string(t.name) + ", full file system");
    }
}

// A kill, of any kind, also leaves nothing beside OUTPUT.
TEST(ImageFaults, KillAtARandomMomentLeavesTheOldOutputOrTheNewOne)
{
    setenv("LC_THREADS", "3", 1);
    temp_dir dir;
    write_noise_png(dir / "in.png", noise_size);
    std::mt19937 random(6);
    for (const tool& t : tools) {
        const std::string new_output = clean_output(t, dir / "in.png");
        std::vector<std::string> argv = command(t, dir / "in.png", dir / "out.png");
        long run_us = timed_in_child([&] { run_to_end(argv); });
        run_options for_kill;
        for_kill.leak_check = false;
        const int kills = loop_rounds(100);
        int old_kept = 0, new_written = 0, left_behind = 0, swept = 0;
        for (int i = 0; i < kills; ++i) {
            write_file(dir / "out.png", old_output);
            child_process child;
            start_program(child, argv[0], argv, for_kill);
            kill_after_random_delay(child, run_us, random, kill_signal(i));
            std::string now = read_file(dir / "out.png");
            ASSERT_TRUE(now == old_output || now == new_output)
                << t.name << ", kill " << i << " left " << now.size() << " bytes";
            ++(now == old_output ? old_kept : new_written);
            // SIGKILL between naming the new file and renaming it leaves the
            // name; the next run into the directory removes it.
            if (kill_signal(i) == SIGKILL && entries_of(dir.path) != "in.png out.png") {
                ++swept;
                ASSERT_EQ(run_to_end(argv), 0);
            }
            if (remove_strays(dir.path))
                ++left_behind;
        }
        std::printf(
            "%s, kill during a run of %ld us: %d trials, %d kept the old OUTPUT, %d wrote the new one, "
            "%d left files beside it, %d more removed by the next run\n",
            t.name, run_us, kills, old_kept, new_written, left_behind, swept);
        EXPECT_EQ(left_behind, 0) << t.name;
    }
}

// The same kills of a second member of the output's group: bob's run on
// alice's group-shared OUTPUT, in a directory both may write, SIGKILL and
// SIGTERM in turn. OUTPUT is always whole, and after a SIGKILL that left a
// staging file bob's next run removes it. LC_SOAK_KILLS sets the number.
TEST(ImageFaults, KillOfAGroupMembersRunLeavesTheSharedOutputWhole)
{
    shared_group_users users = get_shared_group_users();
    if (!users.why_not.empty())
        GTEST_SKIP() << users.why_not;
    setenv("LC_THREADS", "3", 1);
    temp_dir dir;
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    write_noise_png(dir / "in.png", noise_size);
    ASSERT_EQ(chmod((dir / "in.png").c_str(), 0644), 0);
    const std::string shared = dir / "shared";
    make_dirs(shared);
    ASSERT_EQ(chown(shared.c_str(), users.alice.uid, users.game_gid), 0);
    ASSERT_EQ(chmod(shared.c_str(), 0775), 0);
    const std::string output = shared + "/out.png";
    auto give_to_alice = [&] {
        write_file(output, old_output);
        return chown(output.c_str(), users.alice.uid, users.game_gid) == 0
               && chmod(output.c_str(), 0664) == 0;
    };
    const char* soak = std::getenv("LC_SOAK_KILLS");
    const int kills = soak != nullptr ? std::atoi(soak) : 10;
    std::mt19937 random(17);
    for (const tool& t : tools) {
        const std::string new_output = clean_output(t, dir / "in.png");
        std::vector<std::string> argv = as_user(users.bob, command(t, dir / "in.png", output));
        ASSERT_TRUE(give_to_alice());
        long run_us = timed_in_child([&] { run_to_end(argv); });
        run_options for_kill;
        for_kill.leak_check = false;
        int old_kept = 0, new_written = 0, swept = 0;
        for (int i = 0; i < kills; ++i) {
            ASSERT_TRUE(give_to_alice());
            child_process child;
            start_program(child, argv[0], argv, for_kill);
            kill_after_random_delay(child, run_us, random, i % 2 == 0 ? SIGKILL : SIGTERM);
            std::string now = read_file(output);
            ASSERT_TRUE(now == old_output || now == new_output)
                << t.name << ", kill " << i << " left " << now.size() << " bytes";
            ++(now == old_output ? old_kept : new_written);
            if (entries_of(shared) != "out.png") {
                ASSERT_EQ(i % 2, 0) << t.name << ", SIGTERM left " << entries_of(shared);
                ++swept;
                ASSERT_TRUE(give_to_alice());
                ASSERT_EQ(run_to_end(argv), 0);
                ASSERT_EQ(entries_of(shared), "out.png") << t.name << ", after kill " << i;
            }
        }
        std::printf("%s by a group member, kill during a run of %ld us: %d kills, %d kept the old OUTPUT, "
                    "%d wrote the new one, %d staging files removed by the next run\n",
                    t.name, run_us, kills, old_kept, new_written, swept);
    }
}

namespace {

// A source whose damage libpng meets only after many rows: cut short, or
// with a flipped byte (and so a bad CRC) in its image data.
struct damaged_source {
    const char* name;
    std::string bytes;
    std::string err; // libpng's lines, whatever OUTPUT is; a line naming INPUT follows
};

std::vector<damaged_source> damaged_sources(const std::string& good)
{
    std::string corrupt = good;
    corrupt[good.size() * 3 / 4] ^= 0x20;
    const std::string cut = "libpng error: Read Error\nlibpng error: Read Error\n";
    return {{"truncated", good.substr(0, good.size() * 3 / 4), cut},
            {"corrupt", corrupt, "libpng error: IDAT: CRC error\nlibpng error: IDAT: CRC error\n"},
            {"without IEND", good.substr(0, good.size() - 12), cut}};
}

} // namespace

void expect_bad_sources_leave_output_untouched();

// OUTPUT replaced by a new file (written while the source is read), written
// through the shell's descriptor, and written in place (another user's file
// in a shared group): a source found bad half-way leaves it as it was.
TEST(ImageFaults, BadSourceFoundHalfWayLeavesOutputUntouchedInEveryMode)
{
    for (const char* threads : {"1", "3"}) {
        SCOPED_TRACE(std::string("LC_THREADS=") + threads);
        setenv("LC_THREADS", threads, 1);
        expect_bad_sources_leave_output_untouched();
    }
}

void expect_bad_sources_leave_output_untouched()
{
    temp_dir dir;
    chmod(dir.path.c_str(), 0777);
    write_noise_png(dir / "good.png", noise_size);
    shared_group_users users = get_shared_group_users();
    for (const tool& t : tools) {
        std::string program = dir / t.name;
        write_file(program, read_file(t.program));
        chmod(program.c_str(), 0755);
        for (const damaged_source& source : damaged_sources(read_file(dir / "good.png"))) {
            SCOPED_TRACE(std::string(t.name) + ", " + source.name);
            write_file(dir / "in.png", source.bytes);
            chmod((dir / "in.png").c_str(), 0644);
            tool copy = t;
            copy.program = program.c_str();

            write_file(dir / "out.png", old_output);
            child_result replaced = run_program(program, command(copy, dir / "in.png", dir / "out.png"));
            EXPECT_EQ(replaced.status, 1);
            const std::string named =
                std::string(t.name) + ": " + (dir / "in.png") + ": damaged or cut short\n";
            EXPECT_EQ(replaced.err, source.err + named);
            EXPECT_EQ(read_file(dir / "out.png"), old_output);

            write_file(dir / "log", old_output);
            std::string line =
                program + " in.png /dev/stdout" + (t.options.empty() ? "" : " " + t.options[0]);
            child_result piped = run_program("/bin/sh", {"sh", "-c", line + " >> log"}, in_dir(dir.path));
            EXPECT_EQ(piped.status, 1);
            EXPECT_EQ(piped.err, source.err + t.name + ": in.png: damaged or cut short\n");
            EXPECT_EQ(read_file(dir / "log"), old_output);
            unlink((dir / "log").c_str());

            if (!users.why_not.empty())
                continue;
            // alice's OUTPUT, which bob may write but not replace.
            write_file(dir / "out.png", old_output);
            chown((dir / "out.png").c_str(), users.alice.uid, users.game_gid);
            chmod((dir / "out.png").c_str(), 0664);
            child_result in_place =
                run_program(SETPRIV, as_user(users.bob, command(copy, dir / "in.png", dir / "out.png")));
            EXPECT_EQ(in_place.status, 1);
            EXPECT_EQ(in_place.err, source.err + named);
            EXPECT_EQ(read_file(dir / "out.png"), old_output);
        }
        EXPECT_EQ(entries_of(dir.path),
                  "good.png heightmap in.png out.png"
                      + std::string(t.name == std::string("swizzle") ? " swizzle" : ""));
    }
    if (!users.why_not.empty())
        printf("written in place not tried: %s\n", users.why_not.c_str());
}
