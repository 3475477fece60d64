// A switch as a whole, against the real configctl: one commit per switch,
// the previous choice read from the file under the writers' lock, the lock
// itself, its bounded wait, and two games that share a per-user directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "testing/faults.h"
#include "testing/process.h"
#include "testing/testsupport.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Three groups of two choices: group i has the choices <letter>1 and <letter>2.
const char* const GROUP_NAMES[3] = {"Sound", "Detail", "Music"};
const char LETTERS[3] = {'s', 'd', 'm'};

std::string choice_name(int group, int which)
{
    return std::string(1, LETTERS[group]) + std::to_string(which);
}

std::string header(const std::string& set_lines)
{
    std::string text = "<!--\n#groups Sound Detail Music\n";
    for (int g = 0; g < 3; ++g)
        text +=
            std::string("#cat ") + GROUP_NAMES[g] + " " + choice_name(g, 1) + " " + choice_name(g, 2) + "\n";
    return text + set_lines + "#endheader\n-->\n<config>\n";
}

std::string block(const std::string& name, bool live, int n)
{
    const std::string element = "  <" + name + " n='" + std::to_string(n) + "'/>\n";
    return live ? "<!-- #" + name + " -->\n" + element + "<!-- #end -->\n"
                : "<!-- #" + name + "\n" + element + "#end -->\n";
}

// The file with the choices of chosen live ("121": s1, d2, m1), in the form a
// switch writes, with blocks copies of each choice's block.
std::string text_for(const std::string& chosen, int blocks = 2)
{
    std::string sets;
    for (int g = 0; g < 3; ++g)
        sets += std::string("#set ") + GROUP_NAMES[g] + " " + LETTERS[g] + chosen[g] + "\n";
    std::string text = header(sets);
    for (int n = 0; n < blocks; ++n)
        for (int g = 0; g < 3; ++g)
            for (int which = 1; which <= 2; ++which)
                text += block(choice_name(g, which), chosen[g] - '0' == which, n);
    return text + "</config>\n";
}

// Every valid state of the three groups, to the name of the state.
std::map<std::string, std::string> valid_states(int blocks = 2)
{
    std::map<std::string, std::string> states;
    for (const char* s : {"111", "112", "121", "122", "211", "212", "221", "222"})
        states[text_for(s, blocks)] = s;
    return states;
}

// A game: a data directory and the player's directory, both below root,
// which every user may enter; the settings file is the player's copy.
struct Game {
    explicit Game(const std::string& settings)
    {
        chmod(root.c_str(), 0755);
        make_dirs(data);
        make_dirs(user);
        write_file(data + "/setup.config",
                   "program_name Demo\nconfig_file settings.xml\ntemp_file settings.tmp\ncolumns 3\n");
        write_file(data + "/Version.txt", user + " 1.0\n");
        write_file(settings_path(), settings);
    }
    std::vector<std::string> args(std::vector<std::string> words) const
    {
        words.insert(words.begin(), {CONFIGCTL, "--data", data});
        return words;
    }
    child_result run(const std::vector<std::string>& words) const
    {
        return run_program(CONFIGCTL, args(words), in_dir(root));
    }
    std::string settings_path() const { return user + "/settings.xml"; }
    std::string settings() const { return read_file(settings_path()); }
    temp_dir t;
    const std::string root = fs::canonical(t.path).string();
    const std::string data = root + "/data";
    const std::string user = root + "/user";
};

// Holds the writers' lock of a settings file, as another program would.
struct lock_holder {
    explicit lock_holder(const std::string& settings)
        : fd(open((settings + ".lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600))
    {
        EXPECT_EQ(flock(fd, LOCK_EX), 0);
    }
    ~lock_holder() { close(fd); }
    int fd;
};

// Starts a shell loop as a program of its own (never a fork of this test
// program, whose threads a fork would leave behind), with $C the program.
void start_loop(child_process& loop, const std::string& cwd, const std::string& script)
{
    start_program(loop, "/bin/sh", {"sh", "-c", "C='" CONFIGCTL "'; " + script}, in_dir(cwd));
}

int kill_trials()
{
    const char* n = std::getenv("LC_KILL_TRIALS");
    return n != nullptr ? std::atoi(n) : loop_rounds(20);
}

TEST(Switch, AReaderNeverSeesAHalfSwitchedFile)
{
    Game game(text_for("111"));
    const auto states = valid_states();
    // Four loops at once, two of them on the same group.
    const int sets = 30;
    child_process loops[4];
    const int groups[4] = {0, 1, 2, 2};
    for (int l = 0; l < 4; ++l) {
        // Set i chooses the group's choice (i + l) % 2 + 1, as the loop counts.
        const std::string first = choice_name(groups[l], l % 2 + 1),
                          second = choice_name(groups[l], (l + 1) % 2 + 1);
        start_loop(loops[l], game.root,
                   "i=0; while [ $i -lt " + std::to_string(sets)
                       + " ]; do "
                         "if [ $((i % 2)) -eq 0 ]; then c="
                       + first + "; else c=" + second
                       + "; fi; "
                         "\"$C\" --data '"
                       + game.data + "' set " + GROUP_NAMES[groups[l]]
                       + " $c || exit 1; "
                         "i=$((i + 1)); done");
    }
    int samples = 0, invalid = 0;
    for (bool running = true; running;) {
        running = false;
        for (const child_process& c : loops)
            running = running || !has_ended(c);
        ++samples;
        invalid += states.count(game.settings()) == 0 ? 1 : 0;
    }
    for (child_process& c : loops)
        EXPECT_EQ(finish_child(c).status, 0);
    std::printf("4 loops of %d sets: %d samples of the file, %d no valid state\n", sets, samples, invalid);
    EXPECT_EQ(invalid, 0);
    EXPECT_EQ(states.count(game.settings()), 1u);
}

TEST(Switch, KillAtAnyMomentLeavesTheOldOrTheNewFile)
{
    Game game(text_for("111", 6000));
    const std::string old_text = game.settings(), new_text = text_for("211", 6000);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(game.run({"set", "Sound", "s2"}).status, 0);
    const long set_us =
        long(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                 .count());
    ASSERT_EQ(game.settings(), new_text);
    std::mt19937 random(16);
    const int kills = kill_trials();
    int seen_old = 0, seen_new = 0, other = 0;
    for (int i = 0; i < kills; ++i) {
        write_file(game.settings_path(), old_text);
        child_process child;
        start_program(child, CONFIGCTL, game.args({"set", "Sound", "s2"}), in_dir(game.root));
        kill_after_random_delay(child, set_us, random, i % 2 == 0 ? SIGKILL : SIGTERM);
        const std::string now = game.settings();
        seen_old += now == old_text ? 1 : 0;
        seen_new += now == new_text ? 1 : 0;
        other += now != old_text && now != new_text ? 1 : 0;
    }
    std::printf("%d kills of set (%ld us): %d old, %d new, %d neither\n", kills, set_us, seen_old, seen_new,
                other);
    EXPECT_EQ(other, 0);
    // A switch that ran on after a kill would find the lock free again.
    EXPECT_EQ(game.run({"set", "Sound", "s2"}).status, 0);
    EXPECT_EQ(game.settings(), new_text);
}

// A file whose header names no choice of Detail: no #set line, "none", or a
// name that is no choice. The blocks then tell what a switch gives up.
struct no_set_case {
    const char* detail_set; // the #set line of Detail, or empty for none
    const char* live;       // which Detail blocks are live: "", "1", "2" or "12"
};

class WithoutSetLine : public ::testing::TestWithParam<no_set_case> {};

std::string detail_file(const std::string& detail_set, const std::string& live)
{
    std::string text = header("#set Sound s1\n" + detail_set + "#set Music m1\n");
    for (int g = 0; g < 3; ++g)
        for (int which = 1; which <= 2; ++which)
            text += block(choice_name(g, which),
                          g == 1 ? live.find(char('0' + which)) != std::string::npos : which == 1, 0);
    return text + "</config>\n";
}

TEST_P(WithoutSetLine, EverySwitchLeavesExactlyOneChoiceLive)
{
    const no_set_case c = GetParam();
    const std::string set_line =
        c.detail_set[0] != '\0' ? std::string("#set Detail ") + c.detail_set + "\n" : "";
    Game game(detail_file(set_line, c.live));
    for (const char* choice : {"d2", "d1", "d2"}) {
        child_result r = game.run({"set", "Detail", choice});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        const std::string live = std::string(choice) == "d1" ? "1" : "2";
        // The #set line, where the file has one, names the new choice.
        const std::string now_set = set_line.empty() ? "" : std::string("#set Detail ") + choice + "\n";
        EXPECT_EQ(game.settings(), detail_file(now_set, live)) << "after set Detail " << choice;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WithoutSetLine,
                         ::testing::Values(no_set_case{"", ""}, no_set_case{"", "1"}, no_set_case{"", "12"},
                                           no_set_case{"none", "2"}, no_set_case{"none", "12"},
                                           no_set_case{"d9", "1"}));

TEST(Switch, TwoGamesSharingOnePerUserDirectoryEachKeepTheirOwnFile)
{
    // Both games name the same per-user directory, which holds no settings
    // file of its own: each switch writes its game's data directory's file,
    // through the one settings.tmp they share.
    temp_dir t;
    const std::string root = fs::canonical(t.path).string(), shared = root + "/player";
    make_dirs(shared);
    std::string data[2] = {root + "/gameA", root + "/gameB"};
    std::string texts[2][2] = {{text_for("111"), text_for("211")}, {text_for("111", 3), text_for("211", 3)}};
    for (int g = 0; g < 2; ++g) {
        make_dirs(data[g]);
        write_file(data[g] + "/setup.config",
                   "program_name Demo\nconfig_file settings.xml\ntemp_file settings.tmp\ncolumns 3\n");
        write_file(data[g] + "/Version.txt", shared + " 1.0\n");
        write_file(data[g] + "/settings.xml", texts[g][0]);
    }
    const int sets = loop_rounds(300);
    child_process loops[2];
    for (int g = 0; g < 2; ++g) {
        // Set i chooses s2 when i is even, s1 when it is odd; after each the
        // file must hold that game's text for the choice.
        write_file(root + "/expected" + std::to_string(g) + "-s1", texts[g][0]);
        write_file(root + "/expected" + std::to_string(g) + "-s2", texts[g][1]);
        start_loop(loops[g], root,
                   "failed=0; wrong=0; i=0; while [ $i -lt " + std::to_string(sets)
                       + " ]; do "
                         "if [ $((i % 2)) -eq 0 ]; then c=s2; else c=s1; fi; "
                         "\"$C\" --data '"
                       + data[g]
                       + "' set Sound $c || failed=$((failed + 1)); "
                         "cmp -s '"
                       + data[g] + "/settings.xml' expected" + std::to_string(g)
                       + "-$c || wrong=$((wrong + 1)); "
                         "i=$((i + 1)); done; echo \"failed $failed wrong $wrong\"");
    }
    for (int g = 0; g < 2; ++g) {
        child_result r = finish_child(loops[g]);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "failed 0 wrong 0\n") << "game " << g;
    }
    // The last set, number sets - 1, chose s2 if even, s1 if odd.
    const int last = (sets - 1) % 2 == 0 ? 1 : 0;
    EXPECT_EQ(read_file(data[0] + "/settings.xml"), texts[0][last]);
    EXPECT_EQ(read_file(data[1] + "/settings.xml"), texts[1][last]);
}

TEST(Switch, WaitingIsSaidAfterASecondAndEndsAtTheLimit)
{
    Game game(text_for("111"));
    const std::string path = game.settings_path();
    lock_holder other(path);
    auto start = std::chrono::steady_clock::now();
    child_result r = game.run({"--wait", "1.5", "set", "Sound", "s2"});
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "configctl: waiting for another program writing " + path + "\nconfigctl: " + path
                         + " is still being written by another program; nothing changed\n");
    EXPECT_GE(took, 1.5);
    EXPECT_LT(took, 5);
    // --wait 0 gives up at once, before a second has passed.
    r = game.run({"--wait", "0", "set", "Sound", "s2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "configctl: " + path + " is still being written by another program; nothing changed\n");
    EXPECT_EQ(game.settings(), text_for("111"));
    for (const char* bad : {"-1", "x", "", "1e3", "5s"}) {
        r = game.run({"--wait", bad, "set", "Sound", "s2"});
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "configctl: --wait needs a number of seconds") << bad;
    }
}

TEST(Switch, SetReadsTheFileOnlyUnderTheLock)
{
    // Another writer holds the lock and has written half of its file.
    const std::string whole = text_for("111");
    Game game(whole.substr(0, whole.find("#cat Music")));
    child_process set;
    {
        lock_holder other(game.settings_path());
        start_program(set, CONFIGCTL, game.args({"set", "Music", "m2"}), in_dir(game.root));
        std::this_thread::sleep_for(300ms);
        write_file(game.settings_path(), whole);
    }
    child_result r = finish_child(set);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(game.settings(), text_for("112"));
}

TEST(Switch, ATemporaryFileThatCannotBeWrittenStopsTheSwitch)
{
    Game game(text_for("111"));
    // A directory in the temporary file's place, in both places it may go.
    make_dirs(game.user + "/settings.tmp/x");
    make_dirs(game.data + "/settings.tmp/x");
    child_result r = game.run({"set", "Sound", "s2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "configctl: cannot write settings.tmp: Is a directory\n");
    EXPECT_EQ(game.settings(), text_for("111"));

    // Nor may the temporary file be the settings file or its lock file.
    for (const char* name : {"settings.xml", "settings.xml.lock"}) {
        write_file(game.data + "/setup.config",
                   std::string("program_name Demo\nconfig_file settings.xml\ntemp_file ") + name
                       + "\ncolumns 3\n");
        r = game.run({"set", "Sound", "s2"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("configctl: cannot write ") + name
                             + ": it is the settings file or its lock file\n");
        EXPECT_EQ(game.settings(), text_for("111"));
    }
}

} // namespace
