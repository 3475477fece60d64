// Fault injection for the config file rewriter: a full file system, a file
// size limit and a kill at a random moment of a click must each leave the
// configuration file whole, either as it was or as the pass made it, and a
// pass that could not finish must say so.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>

#include "testing/faults.h"
#include "rewrite/settings_switch.h"
#include "rewrite/switchchoice.h"
#include "rewrite/writers_lock.h"
#include "configurator/wrappers.h"
#include "rewrite/rewrite.h"
#include "settings/setupfile.h"
#include "testing/testsupport.h"

namespace {

constexpr long page = 4096;

// A configuration file of about blocks * 130 bytes with one group G.
std::string config_text(int blocks)
{
    std::string text = "<!--\n#groups G\n#cat G low high\n#set G low\n#endheader\n-->\n<config>\n";
    for (int i = 0; i < blocks; ++i) {
        text += "  <!-- #low --> \n    <value i='" + std::to_string(i) + "' a='1' b='2' c='3' d='4'/>\n";
        text += "<!-- #end -->\n<!-- #high\n    <value i='" + std::to_string(i) + "'/>\n#end -->\n";
    }
    return text + "</config>\n";
}

// The configuration file and temporary file in dir, by absolute paths.
struct config_files {
    std::string config, temp;
    explicit config_files(const std::string& dir) : config(dir + "/settings.xml"), temp(dir + "/settings.tmp")
    {
        CONFIG.config_file = config.data();
        CONFIG.temp_file = temp.data();
        origconfig = false;
    }
    ~config_files() { CONFIG = mainconfig{}; }
};

// What one pass makes of text, found by running it without any fault.
std::string after_disable(const std::string& text)
{
    temp_dir dir;
    config_files files(dir.path);
    write_file(files.config, text);
    DisableSetting("low", "G");
    return read_file(files.config);
}

// Which of the rewriter's write failures a pass reported on stderr.
std::string message_of(const std::string& err)
{
    if (err.empty())
        return "none";
    // The message, then the reason on a line of its own.
    const std::string reason = err.substr(err.find('\n') + 1);
    if (reason.rfind("  (", 0) != 0 || reason.size() < 5 || reason.substr(reason.size() - 2) != ")\n")
        return "unexpected";
    const std::string message = err.substr(0, err.size() - reason.size());
    if (message == "Unable to write to " + std::string(CONFIG.temp_file) + "\n")
        return "temp";
    if (message == "Unable to write  to " + std::string(CONFIG.config_file) + "\n")
        return "config";
    return "unexpected";
}

// One line per trial: the pass's exit status and message, whether the file
// is the old one, the new one or neither, and what is left in its directory.
std::string trial_line(const child_result& pass, const std::string& now, const std::string& old_text,
                       const std::string& new_text, const std::string& left)
{
    std::string state = now == old_text ? "old" : now == new_text ? "new" : "broken";
    return std::to_string(pass.status) + " " + message_of(pass.err) + " " + state + " [" + left + "]\n";
}

// A failed pass reports a write failure and keeps the old file; a finished
// one wrote the new file and said nothing.
void expect_old_or_new(const std::string& trials, const std::string& expected_left, const char* fault)
{
    std::istringstream lines(trials);
    std::string line;
    int old_kept = 0, new_written = 0;
    const std::string left = " old [" + expected_left + "]";
    while (std::getline(lines, line)) {
        if (line == "255 temp" + left || line == "255 config" + left)
            ++old_kept;
        else if (line == "0 none new [" + expected_left + "]")
            ++new_written;
        else
            ADD_FAILURE() << fault << ": trial " << old_kept + new_written << " gave " << line;
    }
    EXPECT_GT(old_kept, 0);
    EXPECT_GT(new_written, 0);
    std::printf("%s: %d trials, %d kept the old file, %d wrote the new one\n", fault, old_kept + new_written,
                old_kept, new_written);
}

} // namespace

TEST(RewriteFaults, FullFileSystemLeavesTheOldFileOrTheNewOne)
{
    const std::string old_text = config_text(200);
    const std::string new_text = after_disable(old_text);
    const long pages = long(old_text.size()) / page + 1;
    temp_dir dir;
    child_result r = in_small_filesystem(dir.path, 4 * pages * page, [&] {
        config_files files(dir.path);
        // Free space from none to enough for the temporary file and the new file.
        for (long free_pages = 0; free_pages <= 2 * pages + 1; ++free_pages) {
            std::remove(files.temp.c_str());
            std::remove((dir.path + "/filler").c_str());
            write_file(files.config, old_text);
            fill_until_free(dir.path, uint64_t(free_pages * page));
            child_result pass = run_in_child(dir.path, [] { DisableSetting("low", "G"); });
            std::remove(files.temp.c_str());
            std::string line =
                trial_line(pass, read_file(files.config), old_text, new_text, entries_of(dir.path));
            std::fputs(line.c_str(), stdout);
        }
    });
    if (r.out == "no mount\n")
        GTEST_SKIP() << "no private mount namespace for a small file system";
    ASSERT_EQ(r.status, 0);
    expect_old_or_new(r.out, "filler settings.xml settings.xml.lock", "full file system");
}

TEST(RewriteFaults, FileSizeLimitLeavesTheOldFileOrTheNewOne)
{
    const std::string old_text = config_text(200);
    const std::string new_text = after_disable(old_text);
    temp_dir dir;
    config_files files(dir.path);
    std::string trials;
    // The limit holds for the captured stderr too, so even the smallest one
    // leaves room for the message.
    const long steps = 40, smallest = 200, largest = long(new_text.size()) + 100;
    for (long step = 0; step <= steps; ++step) {
        long limit = smallest + (largest - smallest) * step / steps;
        write_file(files.config, old_text);
        child_result pass = run_in_child(dir.path, [limit] {
            struct rlimit size = {rlim_t(limit), rlim_t(limit)};
            std::signal(SIGXFSZ, SIG_IGN);
            setrlimit(RLIMIT_FSIZE, &size);
            DisableSetting("low", "G");
        });
        std::remove(files.temp.c_str());
        trials += trial_line(pass, read_file(files.config), old_text, new_text, entries_of(dir.path));
    }
    expect_old_or_new(trials, "settings.xml settings.xml.lock", "file size limit");
}

// A click as the window makes it once the lock is free: one commit.
void click_high()
{
    const settings_files files = make_settings_files(".", CONFIG.config_file, CONFIG.temp_file, false);
    writers_lock held;
    if (try_lock_writers(files, &held).status != lock_status::held)
        std::exit(3);
    // A failure ends the child as the window's does.
    end_if_failed(switch_settings(files, select({{"G", "high"}}, files.settings_name), &held).result);
}

int kill_trials()
{
    const char* n = std::getenv("LC_KILL_TRIALS");
    return n != nullptr ? std::atoi(n) : loop_rounds(20);
}

TEST(RewriteFaults, KillDuringAClickLeavesTheOldFileOrTheNewOne)
{
    temp_dir dir;
    config_files files(dir.path);
    const std::string old_text = config_text(4000);
    write_file(files.config, old_text);
    DisableSetting("low", "G");
    EnableSetting("high", "G");
    const std::string clicked = read_file(files.config);

    write_file(files.config, old_text);
    long click_us = timed_in_child(click_high);
    ASSERT_EQ(read_file(files.config), clicked);
    std::mt19937 random(6);
    const int kills = kill_trials();
    int seen[2] = {0, 0}, left_behind = 0, swept = 0;
    for (int i = 0; i < kills; ++i) {
        write_file(files.config, old_text);
        child_process child;
        start_in_child(child, dir.path, click_high, false);
        // SIGKILL and SIGTERM in turn.
        kill_after_random_delay(child, click_us, random, i % 2 == 0 ? SIGKILL : SIGTERM);
        std::string now = read_file(files.config);
        int state = now == old_text ? 0 : now == clicked ? 1 : -1;
        ASSERT_NE(state, -1) << "kill " << i << " left " << now.size() << " bytes";
        ++seen[state];
        // The temporary file and the lock file stay by design; anything else is litter.
        std::remove(files.temp.c_str());
        const std::string expected = "settings.xml settings.xml.lock";
        // SIGKILL between naming the new file and renaming it leaves the
        // name; the next click removes it.
        if (entries_of(dir.path) != expected) {
            ++swept;
            write_file(files.config, old_text);
            ASSERT_EQ(run_in_child(dir.path, click_high).status, 0);
            std::remove(files.temp.c_str());
        }
        if (entries_of(dir.path) != expected)
            ++left_behind;
        for (const std::string& name : dir_entries(dir.path))
            if (name != "settings.xml" && name != "settings.xml.lock")
                std::filesystem::remove(dir / name);
    }
    std::printf("kill during a click of %ld us: %d trials, %d old, %d new, never half-switched; "
                "%d left files beside it, %d more removed by the next click\n",
                click_us, kills, seen[0], seen[1], left_behind, swept);
    EXPECT_EQ(left_behind, 0);
}

TEST(RewriteFaults, FullFileSystemStopsAClickWholeOrNotAtAll)
{
    const std::string old_text = config_text(200);
    std::string new_text;
    {
        temp_dir scratch;
        config_files files(scratch.path);
        write_file(files.config, old_text);
        ASSERT_EQ(run_in_child(scratch.path, click_high).status, 0);
        new_text = read_file(files.config);
    }
    const long pages = long(old_text.size()) / page + 1;
    temp_dir dir;
    child_result r = in_small_filesystem(dir.path, 4 * pages * page, [&] {
        config_files files(dir.path);
        write_file(files.config + ".lock", "");
        // Free space from none to enough for the temporary file and the new file.
        for (long free_pages = 0; free_pages <= 2 * pages + 2; ++free_pages) {
            std::remove(files.temp.c_str());
            std::remove((dir.path + "/filler").c_str());
            write_file(files.config, old_text);
            fill_until_free(dir.path, uint64_t(free_pages * page));
            child_result click = run_in_child(dir.path, click_high);
            std::remove(files.temp.c_str());
            std::string line =
                trial_line(click, read_file(files.config), old_text, new_text, entries_of(dir.path));
            std::fputs(line.c_str(), stdout);
        }
    });
    if (r.out == "no mount\n")
        GTEST_SKIP() << "no private mount namespace for a small file system";
    ASSERT_EQ(r.status, 0);
    expect_old_or_new(r.out, "filler settings.xml settings.xml.lock", "full file system, one click");
}
