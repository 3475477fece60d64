// Two writers of one settings file at once: clicks in two processes, each
// switching its own group back and forth under the writers' lock, must leave
// the file in one of its valid states at every moment and lose no click.
#include "rewrite/writers_lock.h"
#include "settings/model.h"
#include "rewrite/rewrite.h"
#include "settings/setupfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "testing/testsupport.h"

namespace {

// Two groups, each with two choices and a few blocks of each.
std::string two_groups()
{
    std::string text =
        "<!--\n#groups G H\n#cat G g1 g2\n#cat H h1 h2\n#set G g1\n#set H h1\n#endheader\n-->\n";
    for (int i = 0; i < 50; ++i) {
        const std::string n = std::to_string(i);
        text += "<!-- #g1 -->\n<g1 n='" + n + "'/>\n<!-- #end -->\n<!-- #g2\n<g2 n='" + n + "'/>\n#end -->\n";
        text += "<!-- #h1 -->\n<h1 n='" + n + "'/>\n<!-- #end -->\n<!-- #h2\n<h2 n='" + n + "'/>\n#end -->\n";
    }
    return text;
}

void use_files(std::string* config, std::string* temp)
{
    CONFIG.config_file = config->data();
    CONFIG.temp_file = temp->data();
    origconfig = false;
}

// Starts argv with its standard output going to out_path.
pid_t start_with_output(const std::vector<std::string>& argv, const std::string& out_path)
{
    std::vector<char*> args = c_strings(argv);
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

int exit_status(pid_t pid)
{
    int raw = 0;
    waitpid(pid, &raw, 0);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

TEST(WritersLock, TwoWindowsClickingAtOnceLoseNothing)
{
    TempDir dir;
    std::string config = dir / "settings.xml", temp = dir / "settings.tmp";
    use_files(&config, &temp);
    const std::string start = two_groups();
    // The valid states: each group on either choice, or between the two
    // passes of a click, with its blocks all disabled and its setting "none".
    std::map<std::string, std::string> states;
    for (const char* g_state : {"g1", "g2", "none"}) {
        for (const char* h_state : {"h1", "h2", "none"}) {
            write_file(config, start);
            if (std::string(g_state) != "g1")
                DisableSetting("g1", "G");
            if (std::string(g_state) == "g2")
                EnableSetting("g2", "G");
            if (std::string(h_state) != "h1")
                DisableSetting("h1", "H");
            if (std::string(h_state) == "h2")
                EnableSetting("h2", "H");
            states[read_file(config)] = std::string(g_state) + " " + h_state;
        }
    }
    ASSERT_EQ(states.size(), 9u);
    write_file(config, start);

    // An odd count ends on the second choice of each group.
    const std::string clicks = "201";
    pid_t g = start_with_output({CLICK_PROBE, config, temp, "G", "g1", "g2", clicks}, dir / "g.out");
    pid_t h = start_with_output({CLICK_PROBE, config, temp, "H", "h1", "h2", clicks}, dir / "h.out");
    int reads = 0, invalid = 0;
    for (int running = 2; running > 0;) {
        running = 0;
        for (pid_t pid : {g, h}) {
            siginfo_t info{};
            if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0
                && info.si_pid == 0)
                ++running;
        }
        // Outside the lock a reader sees the file just before or after a rename.
        ++reads;
        if (states.count(read_file(config)) == 0)
            ++invalid;
    }
    EXPECT_EQ(exit_status(g), 0);
    EXPECT_EQ(exit_status(h), 0);
    EXPECT_EQ(read_file(dir / "g.out"), "clicks " + clicks + " lost 0\n");
    EXPECT_EQ(read_file(dir / "h.out"), "clicks " + clicks + " lost 0\n");
    EXPECT_EQ(invalid, 0);
    EXPECT_EQ(states[read_file(config)], "g2 h2");
    std::printf("two writers, %s clicks each: %s lost; %d reads of the file meanwhile, %d invalid\n",
                clicks.c_str(), read_file(dir / "g.out") == read_file(dir / "h.out") ? "none" : "some", reads,
                invalid);
}

// A second writer waits while the first holds the lock, and gets it as soon
// as the first lets go or dies; within one process the lock nests.
TEST(WritersLock, WaitsForTheHolderAndNests)
{
    TempDir dir;
    std::string config = dir / "settings.xml", temp = dir / "settings.tmp";
    use_files(&config, &temp);
    write_file(config, two_groups());
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    std::fflush(nullptr);
    pid_t holder = fork();
    if (holder == 0) {
        writers_lock held = lock_writers();
        writers_lock inner = lock_writers();
        char byte = inner.fd < 0 && held.fd >= 0 ? 'y' : 'n';
        if (write(ready[1], &byte, 1) != 1)
            _exit(1);
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'y');
    int probe = open((config + ".lock").c_str(), O_RDONLY);
    ASSERT_GE(probe, 0);
    EXPECT_NE(flock(probe, LOCK_EX | LOCK_NB), 0);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(flock(probe, LOCK_EX | LOCK_NB), 0);
    close(probe);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(dir_entries(dir.path), (std::vector<std::string>{"settings.xml", "settings.xml.lock"}));
}

} // namespace
