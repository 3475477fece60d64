// End-to-end tests of the configurator: the real program on a private X
// server, in a temporary game installation, used through keyboard and pointer
// events.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gui/guisupport.h"
#include "testing/faults.h"
#include "testing/process.h"
#include "testing/testsupport.h"
#include "testing/users.h"
#include "testing/worked_click.h"

namespace {

namespace fs = std::filesystem;

// The longest wait for the program to react, generous for slow sanitizer
// builds on a busy machine; a passing test never waits that long.
constexpr double PATIENCE = 60;

const std::string TITLE = "Program Configuration - Demo - Version 0.5.0";

// A game installation: the data directory, the player's own directory named
// by Version.txt (absolute, so the real home is never touched), an empty home
// and a directory for stand-in programs.
struct Game {
    explicit Game(const std::string& settings_file = DETAIL_HIGH)
    {
        for (const std::string* dir : {&data, &user, &home, &bin})
            make_dirs(*dir);
        write_file(data + "/setup.config",
                   "program_name Demo\nconfig_file settings.xml\ntemp_file settings.tmp\ncolumns 2\n");
        write_file(data + "/Version.txt", user + " 1.0\n");
        write_file(user + "/settings.xml", settings_file);
        write_file(user + "/readme.txt", "Read me.\n");
    }
    temp_dir t;
    const std::string root = fs::canonical(t.path).string();
    const std::string data = root + "/data";
    const std::string user = root + "/user";
    const std::string home = root + "/home";
    const std::string bin = root + "/bin";
    std::string settings() const { return read_file(user + "/settings.xml"); }
};

// How many times the window has said it looked at the settings file and
// found it as what says ("followed" or "unreadable").
long looks(const Game& game, const std::string& what)
{
    return count_lines(game.root + "/follow.log", what);
}

// Waits until the window has looked at the file once more than before and
// found it as what says.
void wait_for_look(const Game& game, long before, const std::string& what = "followed")
{
    EXPECT_TRUE(wait_until([&] { return looks(game, what) > before; }, PATIENCE)) << what;
}

// The program's whole environment: the test's display, home and search path,
// and the sanitizer settings of a sanitizer build, so its reports go where
// the build's test run collects them.
std::vector<std::string> environment(const x_server& x, const Game& game, const std::string& path)
{
    std::vector<std::string> env = {"DISPLAY=" + x.display, "HOME=" + game.home, "PATH=" + path,
                                    "NO_AT_BRIDGE=1", "LC_FOLLOW_LOG=" + game.root + "/follow.log"};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name))
            env.push_back(std::string(name) + "=" + value);
    }
    return env;
}

// Everything that tells why the window never showed: the program's own
// words if it ended, and what the last window search said.
std::string why_no_window(const child_result& program, const child_result& search)
{
    const std::string state =
        program.status == -1 ? "was still running" : "ended with status " + std::to_string(program.status);
    return "the configurator's window did not appear; the program " + state + ", its stdout: \"" + program.out
           + "\", its stderr: \"" + program.err + "\"; the last window search ended with status "
           + std::to_string(search.status) + " and said \"" + search.err + "\"";
}

// The configurator started from its data directory on a display of its own,
// once its window is up; run with the limits of options and, where given,
// as another user.
struct desktop_session {
    desktop_session(const Game& game, const std::string& path, run_options options = {},
                    const test_user* user = nullptr)
    {
        options.cwd = game.data;
        options.env = environment(x, game, path);
        options.own_environment = true;
        // Another user's window must be able to write its log too.
        if (user != nullptr && !file_exists(game.root + "/follow.log")) {
            write_file(game.root + "/follow.log", "");
            chmod((game.root + "/follow.log").c_str(), 0666);
        }
        if (user != nullptr)
            start_program(app, SETPRIV, as_user(*user, {CONFIGURATOR}), options);
        else
            start_program(app, CONFIGURATOR, {CONFIGURATOR}, options);
        child_result search;
        const bool shown = wait_until(
            [&] {
                search = xdotool({"search", "--onlyvisible", "--name", "^Program Configuration"});
                window_id = search.out.substr(0, search.out.find('\n'));
                return (search.status == 0 && !window_id.empty()) || has_ended(app);
            },
            PATIENCE);
        if (!shown || window_id.empty())
            throw std::runtime_error(why_no_window(finish_child(app, 0), search));
        // Keys go to the window once its columns are up.
        if (!wait_until([&] { return looks(game, "shown") > 0; }, PATIENCE))
            throw std::runtime_error("the window never said its columns were up");
        xdotool({"windowfocus", "--sync", window_id});
    }
    ~desktop_session()
    {
        if (app.pid != -1)
            finish_child(app, 0);
    }
    child_result xdotool(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xdotool");
        return run_on_display(x, args);
    }
    void keys(std::vector<std::string> names)
    {
        names.insert(names.begin(), "key");
        xdotool(names);
    }
    child_result finish() { return finish_child(app, PATIENCE); }

    x_server x;
    child_process app;
    std::string window_id;
};

const std::string SYSTEM_PATH = "/usr/bin:/bin";

// Keyboard focus walks the active button of each group, then the two buttons.
const std::vector<std::string> TO_DETAIL = {"Tab", "Tab"};

void expect_clean_exit(const child_result& r, const Game& game)
{
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Found data in " + game.data + "\n");
    EXPECT_EQ(r.err, "");
}

TEST(Desktop, WindowShowsTheTitleAndTheChoices)
{
    Game game;
    desktop_session s(game, SYSTEM_PATH);
    EXPECT_EQ(s.xdotool({"getwindowname", s.window_id}).out, TITLE + "\n");
    EXPECT_NE(s.xdotool({"getwindowgeometry", s.window_id}).out.find("Geometry: 600x400\n"),
              std::string::npos);

    // The window is drawn soon after it maps: wait for more than its background colour.
    temp_dir shots;
    const std::string shot = shots / "window.png";
    const bool drawn = wait_until(
        [&] {
            run_on_display(s.x, {"import", "-window", s.window_id, shot});
            return std::stoi("0" + run_on_display(s.x, {"identify", "-format", "%k", shot}).out) > 2;
        },
        PATIENCE);
    EXPECT_TRUE(drawn);
    fs::copy_file(shot, SCREENSHOT, fs::copy_options::overwrite_existing);

    // A pointer click at the foot of the window lands on "Save Settings and Exit".
    s.xdotool({"mousemove", "--window", s.window_id, "300", "392", "click", "1"});
    expect_clean_exit(s.finish(), game);
    EXPECT_EQ(game.settings(), DETAIL_HIGH);
}

TEST(Desktop, SwitchingRewritesTheConfigurationFile)
{
    Game game;
    desktop_session s(game, SYSTEM_PATH);
    s.keys(TO_DETAIL);
    s.keys({"Up"});
    EXPECT_TRUE(wait_until([&] { return game.settings() == DETAIL_LOW; }, PATIENCE));
    EXPECT_EQ(game.settings(), DETAIL_LOW);

    s.keys({"Down"});
    EXPECT_TRUE(wait_until([&] { return game.settings() == DETAIL_HIGH; }, PATIENCE));
    EXPECT_EQ(game.settings(), DETAIL_HIGH);

    close_window(s.x, std::stoul(s.window_id));
    expect_clean_exit(s.finish(), game);
}

TEST(Desktop, ThePathThatStartedItStaysOnItsCommandLine)
{
    Game game;
    desktop_session s(game, SYSTEM_PATH);
    // What ps shows: the program path and nothing cut out of it.
    EXPECT_EQ(read_file("/proc/" + std::to_string(s.app.pid) + "/cmdline"), std::string(CONFIGURATOR) + '\0');
    close_window(s.x, std::stoul(s.window_id));
    expect_clean_exit(s.finish(), game);
}

TEST(Desktop, AFileSizeLimitEndsTheSwitchWithItsMessage)
{
    Game game;
    // ulimit -f as a shell leaves it: the signal is the program's to ignore.
    // The limit lets the window's few lines of log through (the test waits on
    // them), not the settings text.
    run_options limit;
    limit.file_size_limit = 100;
    limit.file_size_signal = true;
    desktop_session s(game, SYSTEM_PATH, limit);
    s.keys(TO_DETAIL);
    s.keys({"Up"});
    const child_result r = s.finish();
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "Found data in " + game.data + "\n");
    EXPECT_EQ(r.err, "Unable to write to settings.tmp\n  (File too large)\n");
    EXPECT_EQ(game.settings(), DETAIL_HIGH);
}

TEST(Desktop, ASecondUserSwitchesAfterTheFirstInASharedStickyDirectory)
{
    const shared_group_users u = get_shared_group_users();
    if (!u.why_not.empty())
        GTEST_SKIP() << u.why_not;
    umask(022);
    Game game;
    // The group's per-user directory: each member may add files, none may
    // remove another's; alice's file, which the group may write.
    chmod(game.root.c_str(), 0755);
    for (const std::string& path : {game.user, game.user + "/settings.xml", game.user + "/readme.txt"})
        ASSERT_EQ(chown(path.c_str(), u.alice.uid, u.game_gid), 0);
    chmod(game.user.c_str(), 03775);
    chmod((game.user + "/settings.xml").c_str(), 0664);
    ASSERT_EQ(chown(game.home.c_str(), u.bob.uid, u.bob.gid), 0);
    // Alice's switch from the terminal leaves her temporary file.
    child_result set =
        run_program(SETPRIV, as_user(u.alice, {CONFIGCTL, "set", "Detail", "low"}), in_dir(game.data));
    ASSERT_EQ(set.status, 0) << set.err;
    ASSERT_EQ(read_file(game.user + "/settings.tmp"), DETAIL_LOW);

    desktop_session s(game, SYSTEM_PATH, {}, &u.bob);
    s.keys(TO_DETAIL);
    s.keys({"Down"});
    EXPECT_TRUE(wait_until([&] { return game.settings() == DETAIL_HIGH; }, PATIENCE));
    s.keys({"Up"});
    // Written in place (alice's file): the shorter text keeps line feeds up to the old length.
    const std::string low_in_place = written_in_place(DETAIL_LOW, DETAIL_HIGH);
    EXPECT_TRUE(wait_until([&] { return game.settings() == low_in_place; }, PATIENCE));
    close_window(s.x, std::stoul(s.window_id));
    expect_clean_exit(s.finish(), game);
    EXPECT_EQ(game.settings(), low_in_place);
    struct stat left {};
    EXPECT_EQ(stat((game.user + "/settings.tmp").c_str(), &left), 0);
    EXPECT_EQ(left.st_uid, u.alice.uid);
    EXPECT_EQ(read_file(game.user + "/settings.tmp"), DETAIL_LOW);
}

TEST(Desktop, TheChosenButtonLeavesTheFileUntouched)
{
    Game game;
    desktop_session s(game, SYSTEM_PATH);
    s.keys(TO_DETAIL);
    s.keys({"space"});
    // Then on to "Save Settings and Exit": once the program has ended, the
    // press on the chosen button has been handled too.
    s.keys({"Tab", "Tab", "space"});
    expect_clean_exit(s.finish(), game);
    EXPECT_EQ(game.settings(), DETAIL_HIGH);
    EXPECT_FALSE(file_exists(game.user + "/settings.tmp"));
}

TEST(Desktop, ReadmeButtonHandsOverToThePager)
{
    Game game;
    const std::string record = game.root + "/less-record";
    write_file(game.bin + "/less", "#!/bin/sh\necho \"$@\" > " + record + "\npwd -P >> " + record + "\n");
    fs::permissions(game.bin + "/less", fs::perms::owner_all);
    desktop_session s(game, game.bin + ":" + SYSTEM_PATH);
    s.keys(TO_DETAIL);
    s.keys({"Tab", "space"});
    expect_clean_exit(s.finish(), game);
    EXPECT_EQ(read_file(record), "readme.txt\n" + game.user + "\n");
}

TEST(Desktop, ReadmeButtonWithoutAPagerEndsTheProgram)
{
    Game game;
    desktop_session s(game, game.bin);
    s.keys(TO_DETAIL);
    s.keys({"Tab", "space"});
    expect_clean_exit(s.finish(), game);
}

TEST(Desktop, TheWindowFollowsASwitchMadeFromTheTerminal)
{
    Game game;
    desktop_session s(game, SYSTEM_PATH);
    const long before = looks(game, "followed");
    child_result set = run_program(CONFIGCTL, {"configctl", "set", "Detail", "low"}, in_dir(game.data));
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(game.settings(), DETAIL_LOW);

    // Once it has followed the file the window shows low as Detail's choice:
    // keyboard focus enters the group at its active button, so Down moves on
    // to high. A window still showing high would move to low instead, which
    // the file already holds, and nothing would be written.
    wait_for_look(game, before);
    s.keys(TO_DETAIL);
    s.keys({"Down"});
    EXPECT_TRUE(wait_until([&] { return game.settings() == DETAIL_HIGH; }, PATIENCE));
    EXPECT_EQ(game.settings(), DETAIL_HIGH);

    close_window(s.x, std::stoul(s.window_id));
    expect_clean_exit(s.finish(), game);
}

TEST(Desktop, ConfigctlWatchPrintsTheWindowsClicks)
{
    Game game;
    desktop_session s(game, SYSTEM_PATH);
    const std::string out = game.root + "/watch.out";
    run_options options = in_dir(game.data);
    options.env = {"LC_FOLLOW_LOG=" + game.root + "/follow.log"};
    options.output_file = out;
    child_process watch;
    start_program(watch, CONFIGCTL, {"configctl", "watch"}, options);
    ASSERT_TRUE(wait_until([&] { return looks(game, "watching") > 0; }, PATIENCE));

    s.keys(TO_DETAIL);
    s.keys({"Up"});
    EXPECT_TRUE(wait_until([&] { return read_file(out) == "Detail low\n"; }, PATIENCE)) << read_file(out);
    s.keys({"Down"});
    EXPECT_TRUE(wait_until([&] { return read_file(out) == "Detail low\nDetail high\n"; }, PATIENCE))
        << read_file(out);
    kill(watch.pid, SIGTERM);
    const child_result watched = finish_child(watch, PATIENCE);
    EXPECT_EQ(watched.status, 0);
    EXPECT_EQ(watched.err, "");

    close_window(s.x, std::stoul(s.window_id));
    expect_clean_exit(s.finish(), game);
}

TEST(Desktop, TheFirstChoiceOfAGroupWithoutOneCanBeChosen)
{
    Game game(DETAIL_NONE);
    desktop_session s(game, SYSTEM_PATH);
    // No button of the group is active, so focus enters it at its first
    // button, and pressing it chooses it.
    s.keys(TO_DETAIL);
    s.keys({"space"});
    EXPECT_TRUE(wait_until([&] { return game.settings() == DETAIL_LOW; }, PATIENCE));
    EXPECT_EQ(game.settings(), DETAIL_LOW);

    close_window(s.x, std::stoul(s.window_id));
    expect_clean_exit(s.finish(), game);
}

// The worked click's file without a #set line for Detail; the live blocks say
// which choice a switch gives up.
std::string detail_without_set(bool low_on, bool high_on)
{
    auto block = [](const char* name, const char* element, bool on) {
        return std::string("<!-- #") + name + (on ? " -->\n" : "\n") + element + "\n"
               + (on ? "<!-- #end -->\n" : "#end -->\n");
    };
    return HEADER + HEADER_END + block("low", "<detail level='1'/>", low_on)
           + block("high", "<detail level='3'/>", high_on) + "</config>\n";
}

TEST(Desktop, AGroupWithoutSetLineKeepsOneChoiceLive)
{
    Game game(detail_without_set(false, false));
    desktop_session s(game, SYSTEM_PATH);
    s.keys(TO_DETAIL);
    s.keys({"space"});
    EXPECT_TRUE(wait_until([&] { return game.settings() == detail_without_set(true, false); }, PATIENCE));
    // The arrow key moves to the next button of the group and chooses it.
    s.keys({"Down"});
    EXPECT_TRUE(wait_until([&] { return game.settings() == detail_without_set(false, true); }, PATIENCE));
    s.keys({"Up"});
    EXPECT_TRUE(wait_until([&] { return game.settings() == detail_without_set(true, false); }, PATIENCE));
    EXPECT_EQ(game.settings(), detail_without_set(true, false));

    close_window(s.x, std::stoul(s.window_id));
    expect_clean_exit(s.finish(), game);
}

// The worked click's file made large with lines no rule touches, so that a
// click takes long enough to be killed in the middle.
std::string padded(const std::string& text)
{
    std::string padding;
    for (int i = 0; i < 200000; ++i)
        padding += "<pad n='" + std::to_string(i) + "'/>\n";
    return text.substr(0, text.rfind("</config>")) + padding + "</config>\n";
}

TEST(Desktop, KillDuringAClickLeavesTheOldFileOrTheNewOne)
{
    const std::string old_text = padded(DETAIL_HIGH), new_text = padded(DETAIL_LOW);
    const char* trials_env = std::getenv("LC_KILL_TRIALS");
    const int kills = trials_env != nullptr ? std::atoi(trials_env) : loop_rounds(20);
    long click_us = 0;
    {
        Game game(old_text);
        desktop_session s(game, SYSTEM_PATH);
        s.keys(TO_DETAIL);
        const auto start = std::chrono::steady_clock::now();
        s.keys({"Up"});
        ASSERT_TRUE(wait_until([&] { return game.settings() == new_text; }, PATIENCE));
        click_us = long(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::mt19937 random(16);
    int seen_old = 0, seen_new = 0, other = 0;
    for (int i = 0; i < kills; ++i) {
        Game game(old_text);
        desktop_session s(game, SYSTEM_PATH);
        s.keys(TO_DETAIL);
        s.keys({"Up"});
        kill_after_random_delay(s.app, click_us, random, i % 2 == 0 ? SIGKILL : SIGTERM);
        const std::string now = game.settings();
        seen_old += now == old_text ? 1 : 0;
        seen_new += now == new_text ? 1 : 0;
        other += now != old_text && now != new_text ? 1 : 0;
    }
    std::printf(
        "%d kills of the configurator during a click (%ld us from the key): %d old, %d new, %d neither\n",
        kills, click_us, seen_old, seen_new, other);
    EXPECT_EQ(other, 0);
}

// A settings file of four groups of three choices each, every group on its first choice.
std::string four_groups()
{
    std::string header = "<!--\n#groups G0 G1 G2 G3\n", sets, blocks;
    for (int g = 0; g < 4; ++g) {
        const std::string n = std::to_string(g);
        header += "#cat G" + n + " a" + n + " b" + n + " c" + n + "\n";
        sets += "#set G" + n + " a" + n + "\n";
        for (const char* c : {"a", "b", "c"}) {
            const bool on = c[0] == 'a';
            blocks += std::string("<!-- #") + c + n + (on ? " -->\n" : "\n") + "<setting group='" + n
                      + "' choice='" + c + "'/>\n" + (on ? "<!-- #end -->\n" : "#end -->\n");
        }
    }
    return header + sets + "#endheader\n-->\n<config>\n" + blocks + "</config>\n";
}

// One writer from the terminal, run as a shell script so that the test
// program is never forked: switches group G$1 round its choices $2 times,
// reading back each choice set, and prints how many did not read back.
const char* const SWITCH_ROUNDS = R"sh(g=$1 rounds=$2 configctl=$3
lost=0 i=1
while [ "$i" -le "$rounds" ]; do
  case $((i % 3)) in 0) choice=a$g ;; 1) choice=b$g ;; *) choice=c$g ;; esac
  if ! "$configctl" set "G$g" "$choice" >/dev/null 2>&1 \
     || [ "$("$configctl" get "G$g" 2>/dev/null)" != "$choice" ]; then
    lost=$((lost + 1))
  fi
  i=$((i + 1))
done
echo "$lost")sh";

TEST(Desktop, ManySwitchesFromTheTerminalBesideTheWindowLoseNothing)
{
    Game game(four_groups());
    desktop_session s(game, SYSTEM_PATH);
    // One writer per group, each switching its group round its choices and
    // reading back what it set; the others touch other groups only, so any
    // other answer is a switch lost to a concurrent writer.
    constexpr int ROUNDS = loop_rounds(60);
    child_process writers[4];
    for (int g = 0; g < 4; ++g)
        start_program(
            writers[g], "/bin/sh",
            {"/bin/sh", "-c", SWITCH_ROUNDS, "sh", std::to_string(g), std::to_string(ROUNDS), CONFIGCTL},
            in_dir(game.data));
    int lost = 0;
    for (child_process& writer : writers) {
        const child_result r = finish_child(writer, 10 * PATIENCE);
        EXPECT_EQ(r.status, 0) << r.err;
        lost += r.status == 0 && !r.out.empty() ? std::atoi(r.out.c_str()) : 1000;
    }
    std::printf("%d switches by 4 writers beside the window, %d lost\n", 4 * ROUNDS, lost);
    EXPECT_EQ(lost, 0);
    for (int g = 0; g < 4; ++g) {
        child_result get =
            run_program(CONFIGCTL, {"configctl", "get", "G" + std::to_string(g)}, in_dir(game.data));
        EXPECT_EQ(get.out, std::string(1, "abc"[ROUNDS % 3]) + std::to_string(g) + "\n");
    }
    child_result check = run_program(CONFIGCTL, {"configctl", "check"}, in_dir(game.data));
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out + check.err, "");

    close_window(s.x, std::stoul(s.window_id));
    expect_clean_exit(s.finish(), game);
}

// The program as the desktop's menu starts it, with no game data to be
// found: the fatal message shows in a dialog too, and the program ends as
// it always did once the dialog is closed. Without the option nothing
// waits for the player.
TEST(Desktop, FatalMessagesShowInADialogWhenAskedFor)
{
    Game game;
    fs::remove(game.data + "/setup.config");
    x_server x;
    run_options options;
    options.cwd = game.data;
    options.env = environment(x, game, SYSTEM_PATH);
    options.own_environment = true;
    child_result plain = run_program(CONFIGURATOR, {CONFIGURATOR}, options);
    EXPECT_EQ(plain.status, 255);
    EXPECT_EQ(plain.out, "");
    EXPECT_EQ(plain.err, "Unable to read from setup.config\n  (No such file or directory)\n");

    child_process app;
    start_program(app, CONFIGURATOR, {CONFIGURATOR, "--dialogs"}, options);
    std::string dialog;
    const bool shown = wait_until(
        [&] {
            child_result search = run_on_display(
                x, {"xdotool", "search", "--onlyvisible", "--name", "^Lumencrest Configurator$"});
            dialog = search.out.substr(0, search.out.find('\n'));
            return !dialog.empty() || has_ended(app);
        },
        PATIENCE);
    ASSERT_TRUE(shown && !dialog.empty()) << finish_child(app, 0).err;
    EXPECT_FALSE(has_ended(app));
    run_on_display(x, {"xdotool", "windowfocus", "--sync", dialog});
    run_on_display(x, {"xdotool", "key", "Return"});
    child_result r = finish_child(app, PATIENCE);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Unable to read from setup.config\n  (No such file or directory)\n");
}

// text with every Detail renamed Quality, as sed -i 's/Detail/Quality/g' leaves it.
std::string renamed(std::string text)
{
    for (std::size_t at = text.find("Detail"); at != std::string::npos; at = text.find("Detail", at))
        text.replace(at, 6, "Quality");
    return text;
}

TEST(Desktop, TheWindowRebuildsItsColumnsWhenTheHeaderChanges)
{
    Game game;
    desktop_session s(game, SYSTEM_PATH);
    const long before = looks(game, "followed");
    write_file(game.user + "/settings.new", renamed(DETAIL_HIGH));
    fs::rename(game.user + "/settings.new", game.user + "/settings.xml");
    // Once it has followed the file the window shows the Quality column on
    // high, its current choice, so Up chooses low in it; the old Detail
    // column would write a switch of a group that the file no longer declares.
    wait_for_look(game, before);
    s.keys(TO_DETAIL);
    s.keys({"Up"});
    EXPECT_TRUE(wait_until([&] { return game.settings() == renamed(DETAIL_LOW); }, PATIENCE));
    EXPECT_EQ(game.settings(), renamed(DETAIL_LOW));
    child_result check = run_program(CONFIGCTL, {"configctl", "check"}, in_dir(game.data));
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out, game.user + "/settings.xml:3: warning: choice '640x480' has no block\n" + game.user
                             + "/settings.xml:3: warning: choice '800x600' has no block\n");

    close_window(s.x, std::stoul(s.window_id));
    expect_clean_exit(s.finish(), game);
}

// settings_file with a group more in its header, as another program saves it.
std::string with_sound(std::string text)
{
    const std::string groups = "#groups Resolution Detail\n";
    text.replace(text.find(groups), groups.size(),
                 "#groups Resolution Detail Sound\n#cat Sound mono stereo\n");
    return text;
}

// A click waits for another program holding the writers' lock; meanwhile the
// header gains a group, so the window rebuilds its columns, the clicked
// button among them; then the lock is let go and the click is carried out
// on the new text.
TEST(Desktop, AWaitingClickIsCarriedOutAfterTheColumnsWereRebuilt)
{
    Game game;
    desktop_session s(game, SYSTEM_PATH);
    child_process holder;
    start_program(holder, "/usr/bin/flock",
                  {"flock", "-x", "settings.xml.lock", "/bin/sh", "-c",
                   "touch held; while [ ! -e release ]; do sleep 0.02; done"},
                  in_dir(game.user));
    ASSERT_TRUE(wait_until([&] { return file_exists(game.user + "/held"); }, PATIENCE));
    s.keys(TO_DETAIL);
    s.keys({"Up"});
    wait_for_look(game, 0, "waiting");
    const long before = looks(game, "followed");
    write_file(game.user + "/settings.new", with_sound(DETAIL_HIGH));
    fs::rename(game.user + "/settings.new", game.user + "/settings.xml");
    wait_for_look(game, before);
    write_file(game.user + "/release", "");
    EXPECT_EQ(finish_child(holder, PATIENCE).status, 0);
    EXPECT_TRUE(
        wait_until([&] { return game.settings() == with_sound(DETAIL_LOW) || has_ended(s.app); }, PATIENCE));
    if (has_ended(s.app)) {
        const child_result r = s.finish();
        FAIL() << "the window ended with status " << r.status << ": " << r.err;
    }
    EXPECT_EQ(game.settings(), with_sound(DETAIL_LOW));

    close_window(s.x, std::stoul(s.window_id));
    expect_clean_exit(s.finish(), game);
}

// The window hears of changes from a monitor on the file's directory: while
// it is idle, strace sees no system call naming the settings file in 6
// seconds (the window looked at it twice a second before; GLib's own
// polling monitor, where it stood in for the kernel's, looks every 5).
TEST(Desktop, AnIdleWindowMakesNoSystemCallsOnTheFile)
{
    if (access("/usr/bin/strace", X_OK) != 0)
        GTEST_SKIP() << "strace is not installed";
    Game game;
    desktop_session s(game, SYSTEM_PATH);
    usleep(200 * 1000);
    const std::string log = game.root + "/trace.log";
    child_result trace = run_program("/usr/bin/timeout",
                                     {"timeout", "-s", "INT", "6", "/usr/bin/strace", "-f", "-qq", "-e",
                                      "trace=%file,%desc", "-o", log, "-p", std::to_string(s.app.pid)},
                                     in_dir(game.root));
    if (trace.status != 124)
        GTEST_SKIP() << "strace could not trace the window (status " << trace.status << "): " << trace.err;
    std::string on_the_file;
    std::istringstream lines(read_file(log));
    for (std::string line; std::getline(lines, line);) {
        if (line.find("settings.xml") != std::string::npos)
            on_the_file += line + "\n";
    }
    EXPECT_EQ(on_the_file, "");

    // And it still follows a switch made meanwhile.
    const long before = looks(game, "followed");
    ASSERT_EQ(run_program(CONFIGCTL, {"configctl", "set", "Detail", "low"}, in_dir(game.data)).status, 0);
    wait_for_look(game, before);
    s.keys(TO_DETAIL);
    s.keys({"Down"});
    EXPECT_TRUE(wait_until([&] { return game.settings() == DETAIL_HIGH; }, PATIENCE));
    close_window(s.x, std::stoul(s.window_id));
    expect_clean_exit(s.finish(), game);
}

// A FIFO or an endless device in the settings file's place neither blocks nor
// busies the window, and the window follows the file once it is back.
TEST(Desktop, TheWindowRecoversWhenARegularFileIsBack)
{
    Game game;
    desktop_session s(game, SYSTEM_PATH);
    const std::string settings = game.user + "/settings.xml";
    long unreadable = looks(game, "unreadable");
    fs::remove(settings);
    ASSERT_EQ(mkfifo(settings.c_str(), 0600), 0);
    wait_for_look(game, unreadable, "unreadable");
    unreadable = looks(game, "unreadable");
    fs::remove(settings);
    fs::create_symlink("/dev/zero", settings);
    wait_for_look(game, unreadable, "unreadable");
    const long before = looks(game, "followed");
    fs::remove(settings);
    write_file(settings, DETAIL_LOW);
    // As in the switch from the terminal: the window shows low, so Down picks high.
    wait_for_look(game, before);
    s.keys(TO_DETAIL);
    s.keys({"Down"});
    EXPECT_TRUE(wait_until([&] { return game.settings() == DETAIL_HIGH; }, PATIENCE));
    EXPECT_EQ(game.settings(), DETAIL_HIGH);

    close_window(s.x, std::stoul(s.window_id));
    expect_clean_exit(s.finish(), game);
}

} // namespace
