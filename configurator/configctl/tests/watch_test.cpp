// Tests of configctl watch: the real program following another configctl,
// an editor writing in place or renaming over the file, the file going and
// coming back with another header, and the reader of its output going away;
// and the agreed read, with a writer run between its reads.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../watchstate.h"
#include "install.h"
#include "testing/users.h"

namespace {

// Generous for sanitizer builds on a busy machine; a passing test never waits that long.
constexpr double PATIENCE = 60;

// Writes the text over the file's own bytes, as an editor saving in place does.
void write_in_place(const std::string& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
}

// Writes a new file beside it and renames it over the file, as most editors save.
void rename_over(const std::string& path, const std::string& text)
{
    write_file(path + ".new", text);
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
}

// configctl watch with the given arguments (as another user where given),
// its output in a file; once started it follows the file.
struct watcher {
    watcher(const install_tree& game, const std::string& name, std::vector<std::string> args,
            const test_user* user = nullptr)
        : log(game.root + "/follow.log"), out(game.root + "/" + name)
    {
        args.insert(args.begin(), {CONFIGCTL, "--data", game.data, "watch"});
        run_options options = in_dir(game.root);
        options.env = {"LC_FOLLOW_LOG=" + log};
        options.output_file = out;
        const long before = count_lines(log, "watching");
        if (user != nullptr)
            start_program(child, SETPRIV, as_user(*user, args), options);
        else
            start_program(child, CONFIGCTL, args, options);
        if (!wait_until([&] { return count_lines(log, "watching") > before || has_ended(child); }, PATIENCE))
            throw std::runtime_error("configctl watch never started");
    }
    // Waits until the output is the text, and says whether it became it.
    ::testing::AssertionResult printed(const std::string& text) const
    {
        wait_until([&] { return read_file(out).size() >= text.size(); }, PATIENCE);
        const std::string got = read_file(out);
        if (got == text)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "printed \"" << got << "\", not \"" << text << "\"";
    }
    child_result stop(int signo)
    {
        ::kill(child.pid, signo);
        return finish_child(child, PATIENCE);
    }
    const std::string log, out;
    child_process child;
};

TEST(ConfigctlWatch, PrintsEachChangeByAnotherConfigctlAnEditorAndARename)
{
    install_tree game;
    const std::string path = game.user + "/settings.xml";
    watcher all(game, "all.out", {});
    watcher json(game, "json.out", {"--json"});
    watcher resolution(game, "resolution.out", {"Resolution"});
    EXPECT_EQ(read_file(all.out), "") << "nothing at start";

    // Each change is printed before the next is made, so none is coalesced.
    std::string lines, objects;
    const auto printed = [&](const std::string& line, const std::string& object) {
        lines += line;
        objects += object;
        EXPECT_TRUE(all.printed(lines));
        EXPECT_TRUE(json.printed(objects));
    };
    ASSERT_EQ(game.run({"set", "Detail", "low"}).status, 0);
    printed("Detail low\n", "{\"group\": \"Detail\", \"current\": \"low\"}\n");
    write_in_place(path, DETAIL_HIGH);
    printed("Detail high\n", "{\"group\": \"Detail\", \"current\": \"high\"}\n");
    rename_over(path, DETAIL_NONE);
    printed("Detail none\n", "{\"group\": \"Detail\", \"current\": null}\n");
    ASSERT_EQ(game.run({"set", "Resolution=640x480", "Detail=high"}).status, 0);
    printed("Resolution 640x480\nDetail high\n",
            "{\"group\": \"Resolution\", \"current\": \"640x480\"}\n{\"group\": \"Detail\", \"current\": "
            "\"high\"}\n");
    EXPECT_TRUE(resolution.printed("Resolution 640x480\n"));

    for (watcher* w : {&all, &json, &resolution}) {
        const child_result r = w->stop(w == &json ? SIGINT : SIGTERM);
        EXPECT_EQ(r.status, 0) << w->out;
        EXPECT_EQ(r.err, "") << w->out;
    }
    EXPECT_EQ(read_file(all.out), lines) << "nothing more at the end";
}

TEST(ConfigctlWatch, WaitsForAFileThatWentAndForANamedGroupItsNewHeaderBrings)
{
    install_tree game;
    const std::string path = game.user + "/settings.xml";
    watcher w(game, "out", {"Sound", "Detail"});
    ASSERT_EQ(std::remove(path.c_str()), 0);
    ASSERT_TRUE(wait_until([&] { return count_lines(w.log, "gone") == 1; }, PATIENCE));
    // Back with Sound declared and Detail no more.
    rename_over(path, "#groups Sound Resolution\n#cat Sound stereo mono\n#cat Resolution 640x480 800x600\n"
                      "#set Sound mono\n#set Resolution 640x480\n#endheader\n");
    EXPECT_TRUE(w.printed("Sound mono\nDetail none\n"));
    const child_result r = w.stop(SIGTERM);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "configctl: " + path + " is gone; waiting for it\nconfigctl: " + path + " is back\n");
    EXPECT_EQ(read_file(w.out), "Sound mono\nDetail none\n");
}

TEST(ConfigctlWatch, AUserWhoMayOnlyReadTheFileWatchesIt)
{
    const shared_group_users u = get_shared_group_users();
    if (!u.why_not.empty())
        GTEST_SKIP() << u.why_not;
    install_tree game;
    // Mallory may read and enter everything, and write nothing but the log.
    for (const std::string& dir : {game.root, game.data, game.user})
        chmod(dir.c_str(), 0755);
    chmod((game.user + "/settings.xml").c_str(), 0644);
    write_file(game.root + "/follow.log", "");
    chmod((game.root + "/follow.log").c_str(), 0666);
    watcher w(game, "out", {"Detail"}, &u.mallory);
    ASSERT_EQ(game.run({"set", "Detail", "low"}).status, 0);
    EXPECT_TRUE(w.printed("Detail low\n"));
    const child_result r = w.stop(SIGTERM);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

TEST(ConfigctlWatch, EndsWhenTheReaderOfItsOutputHasItsLines)
{
    example_install game;
    const std::string status = game.root + "/status";
    child_process shell;
    start_program(shell, "/bin/sh",
                  {"sh", "-c", "{ \"$0\" --data \"$1\" watch; echo $? >\"$2\"; } | head -3", CONFIGCTL,
                   game.data, status},
                  [&] {
                      run_options options = in_dir(game.root);
                      options.env = {"LC_FOLLOW_LOG=" + game.root + "/follow.log"};
                      return options;
                  }());
    ASSERT_TRUE(
        wait_until([&] { return count_lines(game.root + "/follow.log", "watching") == 1; }, PATIENCE));
    // Three changes in one write; nothing changes after them.
    ASSERT_EQ(game.run({"set", "Detail=low", "Shadows=noshadows", "Sound=nosound"}).status, 0);
    const child_result r = finish_child(shell, PATIENCE);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Detail low\nShadows noshadows\nSound nosound\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(status), "0\n");
}

// Many groups with long choice names: the lines of a switch of them all fill a pipe.
std::string many_groups(char set)
{
    const std::string long_name(200, 'b');
    std::string text;
    for (int i = 0; i < 500; ++i) {
        const std::string group = "g" + std::to_string(i);
        text += "#groups " + group + "\n#cat " + group + " a " + long_name + "\n#set " + group + " "
                + (set == 'a' ? "a" : long_name) + "\n";
    }
    return text + "#endheader\n";
}

long bytes_written(pid_t pid)
{
    std::istringstream io(read_file("/proc/" + std::to_string(pid) + "/io"));
    for (std::string line; std::getline(io, line);) {
        if (line.rfind("wchar: ", 0) == 0)
            return std::stol(line.substr(7));
    }
    return 0;
}

TEST(ConfigctlWatch, ASignalEndsItWhileItWaitsOnAFullPipe)
{
    install_tree game(many_groups('a'));
    const std::string log = game.root + "/follow.log";
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    setenv("LC_FOLLOW_LOG", log.c_str(), 1);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        execl(CONFIGCTL, "configctl", "--data", game.data.c_str(), "watch", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    ASSERT_TRUE(wait_until([&] { return count_lines(log, "watching") == 1; }, PATIENCE));
    rename_over(game.user + "/settings.xml", many_groups('b'));
    // Its lines, some 100 kB, never all fit into the pipe, which nobody
    // reads: half way the watch writes on, or waits for room.
    EXPECT_TRUE(wait_until([&] { return bytes_written(pid) >= 32768; }, PATIENCE));
    ::kill(pid, SIGTERM);
    int status = -1;
    const bool ended = wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, PATIENCE);
    if (!ended) {
        ::kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    close(out[0]);
}

std::string printed(const std::vector<selection>& changes)
{
    std::string out;
    for (const selection& s : changes)
        out += watch_line(s, watch_form::text);
    return out;
}

// Names come from a file that others may write: on a terminal their control
// characters are shown as get and list show them, so a line cannot retitle
// the window or clear the screen; a pipe gets every byte, JSON its escapes.
TEST(ConfigctlWatch, ANameFromTheFileCannotRetitleTheTerminal)
{
    const selection change{"g\033]0;pwn\007", "c\033[2J"};
    EXPECT_EQ(watch_line(change, watch_form::text), "g\033]0;pwn\007 c\033[2J\n");
    EXPECT_EQ(watch_line(change, watch_form::terminal), "g$'\\033']0;pwn$'\\a' c$'\\033'[2J\n");
    EXPECT_EQ(watch_line(change, watch_form::json),
              "{\"group\": \"g\\u001b]0;pwn\\u0007\", \"current\": \"c\\u001b[2J\"}\n");
}

// The torn text: an editor writing in place has written the first part of
// its new text when the first read comes.
TEST(ConfigctlWatch, ATextThatNoSecondReadAgreesWithIsNeverTaken)
{
    temp_dir t;
    const std::string path = t / "settings.xml";
    watch_state state;
    take_text(state, DETAIL_HIGH);
    const std::string torn = DETAIL_LOW.substr(0, DETAIL_LOW.find("#cat Detail"));
    // Taken, the torn text would say that both groups lost their choices.
    watch_state would_be = state;
    EXPECT_EQ(printed(take_text(would_be, torn)), "Resolution none\nDetail none\n");

    write_file(path, torn);
    int reads = 0;
    std::string text;
    EXPECT_EQ(read_agreed(path, &text, [&] { write_in_place(path, DETAIL_LOW), ++reads; }),
              agreed_read::agreed);
    EXPECT_EQ(text, DETAIL_LOW);
    EXPECT_EQ(printed(take_text(state, text)), "Detail low\n");

    // A writer that never stops: no text counts, and the state stays.
    const std::string texts[] = {torn, DETAIL_HIGH};
    EXPECT_EQ(read_agreed(path, &text, [&] { write_in_place(path, texts[++reads % 2]); }),
              agreed_read::disagreed);
    EXPECT_EQ(std::remove(path.c_str()), 0);
    EXPECT_EQ(read_agreed(path, &text), agreed_read::unreadable);
}

} // namespace
