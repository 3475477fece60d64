// Tests of the configctl program itself, run as a child process on a game
// installation in a scratch directory.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "install.h"
#include "jsonread.h"
#include "testing/nobody.h"
#include "testing/process.h"
#include "testing/testsupport.h"
#include "testing/worked_click.h"

namespace {

namespace fs = std::filesystem;

// Runs the program under test from cwd and collects its status, output and errors. "configctl"
// goes in front as argv[0], since run_program takes the path of the file to run separately. No
// option is added here, so the data directory must come from cwd or from a --data among args;
// tests that want neither pass "/" as cwd.
child_result configctl(const std::string& cwd, std::vector<std::string> args)
{
    args.insert(args.begin(), "configctl");
    return run_program(CONFIGCTL, args, in_dir(cwd));
}

// Asks the program itself for its help text, so that the usage tests can expect it after an error
// message without holding a copy. Nothing is checked here; UsageErrors makes sure that the text
// begins as a usage text does.
std::string usage()
{
    return configctl("/", {"--help"}).out;
}

// The expected table has one description column for the whole list, not one per group: it stands
// two blanks behind the longest name of any group. Here that is sharpshadows with 12 characters,
// so low with 3 is followed by 11 blanks.
TEST(Configctl, ListsTheExampleData)
{
    example_install game;
    child_result r = game.run({"list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Resolution\n"
                     "    640x480       640 x 480 (safe mode)\n"
                     "    800x600       800 x 600\n"
                     "  * 1024x768      1024 x 768\n"
                     "    1280x1024     1280 x 1024\n"
                     "Detail\n"
                     "    low           Low detail\n"
                     "  * medium        Medium detail\n"
                     "    high          High detail\n"
                     "Shadows\n"
                     "    noshadows     No shadows\n"
                     "  * softshadows   Soft shadows\n"
                     "    sharpshadows  Sharp shadows\n"
                     "Sound\n"
                     "  * stereo        Stereo speakers\n"
                     "    surround      Surround sound (5.1)\n"
                     "    nosound       No sound\n"
                     "Music\n"
                     "  * musicon       Music on\n"
                     "    musicoff      Music off\n");
    EXPECT_EQ(r.err, "");

    r = game.run({"list", "--json"});
    EXPECT_EQ(r.status, 0);
    // parse_json gives strings between < and > and leaves out the blanks between members, so this
    // comparison does not depend on how the program spaces or escapes its JSON. The raw bytes of a
    // --json answer are compared in the terminal test further down.
    EXPECT_EQ(
        parse_json(r.out),
        "[{<group>=<Resolution>,<current>=<1024x768>,<choices>=["
        "{<name>=<640x480>,<description>=<640 x 480 (safe mode)>},"
        "{<name>=<800x600>,<description>=<800 x 600>},{<name>=<1024x768>,<description>=<1024 x 768>},"
        "{<name>=<1280x1024>,<description>=<1280 x 1024>}]},"
        "{<group>=<Detail>,<current>=<medium>,<choices>=[{<name>=<low>,<description>=<Low detail>},"
        "{<name>=<medium>,<description>=<Medium detail>},{<name>=<high>,<description>=<High detail>}]},"
        "{<group>=<Shadows>,<current>=<softshadows>,<choices>=["
        "{<name>=<noshadows>,<description>=<No shadows>},"
        "{<name>=<softshadows>,<description>=<Soft shadows>},"
        "{<name>=<sharpshadows>,<description>=<Sharp shadows>}]},"
        "{<group>=<Sound>,<current>=<stereo>,<choices>=[{<name>=<stereo>,<description>=<Stereo speakers>},"
        "{<name>=<surround>,<description>=<Surround sound (5.1)>},"
        "{<name>=<nosound>,<description>=<No sound>}]},"
        "{<group>=<Music>,<current>=<musicon>,<choices>=[{<name>=<musicon>,<description>=<Music on>},"
        "{<name>=<musicoff>,<description>=<Music off>}]}]");
}

// Covers what the example data lacks: a quote, a backslash, a tab and a UTF-8 letter in a
// description, and the cases with nothing to show. A group set to none has the current choice
// null, a choice without #desc is described by its own name, and a group without #cat has an empty
// list of choices.
TEST(Configctl, JsonKeepsHostileDescriptionsAndMissingChoices)
{
    install_tree game("#groups Look Empty\n#cat Look plain fancy\n#set Look none\n"
                      "#desc fancy say \"hi\" \\o/ \tcaf\xC3\xA9\n#endheader\n");
    child_result r = game.run({"list", "--json"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(parse_json(r.out),
              "[{<group>=<Look>,<current>=null,<choices>=[{<name>=<plain>,<description>=<plain>},"
              "{<name>=<fancy>,<description>=<say \"hi\" \\o/ \tcaf\xC3\xA9>}]},"
              "{<group>=<Empty>,<current>=null,<choices>=[]}]");
}

TEST(Configctl, GetPrintsTheCurrentChoice)
{
    install_tree game(DETAIL_HIGH + "");
    child_result r = game.run({"get", "Detail"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "high\n");
    EXPECT_EQ(r.err, "");

    // Two ways of having no choice: A is set to none, B has neither a #cat nor a #set line. Both
    // print nothing at all, not even an empty line, and still count as success.
    install_tree none("#groups A B\n#cat A x y\n#set A none\n#endheader\n");
    for (const char* group_name : {"A", "B"}) {
        r = none.run({"get", group_name});
        EXPECT_EQ(r.status, 0) << group_name;
        EXPECT_EQ(r.out, "") << group_name;
    }
}

// Compares whole files, so a switch may change nothing beside what belongs to it. Going to low and
// back to high must end in exactly the bytes the installation began with.
TEST(Configctl, SetGivesTheFileOfTheClick)
{
    install_tree game;
    child_result r = game.run({"set", "Detail", "low"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(game.settings(), DETAIL_LOW);
    r = game.run({"set", "Detail", "high"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(game.settings(), DETAIL_HIGH);
}

TEST(Configctl, SetToTheCurrentChoiceWritesNothing)
{
    install_tree game;
    // Taken away first, so that a settings.tmp found after the run could only have been made by
    // that run.
    fs::remove(game.user + "/settings.tmp");
    // Writing the same text again would leave the contents equal, so the contents alone cannot
    // show that nothing was written. The modification time, compared down to the nanosecond, can.
    const timespec before = modified(game.user + "/settings.xml");
    child_result r = game.run({"set", "Detail", "high"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(game.settings(), DETAIL_HIGH);
    const timespec after = modified(game.user + "/settings.xml");
    EXPECT_TRUE(before.tv_sec == after.tv_sec && before.tv_nsec == after.tv_nsec);
    EXPECT_FALSE(file_exists(game.user + "/settings.tmp"));
}

// A switch writes the settings file where it was found. With the file in the data directory, the
// change must appear there, and no copy may turn up in the player's directory.
TEST(Configctl, SetInTheDataDirectoryWhenThePlayerHasNoCopy)
{
    install_tree game;
    fs::rename(game.user + "/settings.xml", game.data + "/settings.xml");
    EXPECT_EQ(game.run({"set", "Detail", "low"}).status, 0);
    EXPECT_EQ(read_file(game.data + "/settings.xml"), DETAIL_LOW);
    EXPECT_FALSE(file_exists(game.user + "/settings.xml"));
}

TEST(Configctl, DryRunPrintsTheDiffAndWritesNothing)
{
    // The example data's Detail group, switched from medium to high for real
    // in one copy and by a dry run in another.
    example_install real, dry;
    ASSERT_EQ(real.run({"set", "Detail", "high"}).status, 0);
    const std::string before = dry.settings();
    const timespec mtime = modified(dry.user + "/settings.xml");
    child_result r = dry.run({"set", "Detail", "high", "--dry-run"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");

    // The reference file goes into the root of the installation, not beside the settings file,
    // because the listing of the player's directory below must show settings.xml alone.
    write_file(dry.root + "/after.xml", real.settings());
    child_result diff = run_program("/usr/bin/diff", {"diff", "-u", dry.user + "/settings.xml", "after.xml"},
                                    in_dir(dry.root));
    // diff ends with 1 when the files differ; 0 would mean that the real switch changed nothing,
    // and 2 that diff itself failed. In both cases there would be no body to compare with.
    ASSERT_EQ(diff.status, 1);
    // Steps over the two lines that begin with --- and +++, where diff puts its own file names and
    // times. The inner find gives the end of the first line, the outer one the end of the second,
    // and the 1 added to it leads to the first @@. The program's own two header lines are spelled
    // out in the expectation.
    const std::size_t body = diff.out.find('\n', diff.out.find('\n') + 1) + 1;
    EXPECT_EQ(r.out, "--- a/settings.xml\n+++ b/settings.xml\n" + diff.out.substr(body));

    EXPECT_EQ(dry.settings(), before);
    const timespec after = modified(dry.user + "/settings.xml");
    EXPECT_TRUE(mtime.tv_sec == after.tv_sec && mtime.tv_nsec == after.tv_nsec);
    // Neither a temporary file nor a lock file may be left by a dry run, in this directory or in
    // the data directory.
    EXPECT_EQ(dir_entries(dry.user), std::vector<std::string>{"settings.xml"});
    EXPECT_EQ(dir_entries(dry.data), (std::vector<std::string>{"Version.txt", "setup.config"}));

    // Already the current choice: no diff at all.
    r = dry.run({"set", "Detail", "medium", "--dry-run"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
}

// Without --data the current directory serves as the data directory. What --verbose adds goes to
// the error stream, so a script that reads the choice from the output gets the same text with and
// without it.
TEST(Configctl, FindsTheDataDirectoryAsTheWindowDoesAndPrintsNoFoundLine)
{
    install_tree game;
    child_result r = configctl(game.data, {"get", "Detail"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "high\n");
    EXPECT_EQ(r.err, "");
    r = configctl(game.data, {"--verbose", "get", "Detail"});
    EXPECT_EQ(r.out, "high\n");
    EXPECT_EQ(r.err, "configctl: data directory " + game.data + ", per-user directory " + game.user
                         + "\nconfigctl: settings file " + game.user + "/settings.xml\n");
}

TEST(Configctl, CheckFindsEachProblemOnItsLine)
{
    // 3 + 1100 characters, which is over the limit of 1022 named in the warning. Although such a
    // line is read in pieces it must count as one line, or the numbers of the problems behind it
    // would be off.
    const std::string long_note = "## " + std::string(1100, 'x');
    install_tree game("<!--\n" // 1
                      + long_note
                      + "\n"                                // 2
                        "#groups Detail Sound\n"            // 3
                        "#cat Detail low high\n"            // 4
                        "#cat Sound stereo surround high\n" // 5
                        "#cat Music on\n"                   // 6
                        "#set Detail high\n"                // 7
                        "#set Sound mono\n"                 // 8
                        "#set Volume loud\n"                // 9
                        "#endheader\n"                      // 10
                        "-->\n"                             // 11
                        "<!-- #low -->\n"                   // 12
                        "<a/>\n"                            // 13
                        "<!-- #end -->\n"                   // 14
                        "<!-- #high\n"                      // 15
                        "<b/>\n"                            // 16
                        "#end -->\n"                        // 17
                        "<!-- #ultra -->\n"                 // 18
                        "<!-- #end -->\n"                   // 19
                        "<!-- #end -->\n"                   // 20
                        "<!-- #stereo -->\n"                // 21
                        "<!-- #surround\n"                  // 22
                        "#end -->\n"                        // 23
                        "<!-- #low\n"                       // 24
                        "<c/>\n");                          // 25
    child_result r = game.run({"check"});
    const std::string f = game.user + "/settings.xml:";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, f + "2: warning: header line longer than 1022 characters is read in pieces\n" + f
                         + "5: error: choice 'high' is already in group 'Detail'\n" + f
                         + "6: error: #cat for undeclared group 'Music'\n" + f
                         + "6: warning: choice 'on' has no block\n" + f
                         + "8: error: #set gives 'mono', which is no choice of group 'Sound'\n" + f
                         + "9: error: #set for undeclared group 'Volume'\n" + f
                         + "12: error: block of 'low' is live, but group 'Detail' has 'high' chosen\n" + f
                         + "15: error: block of 'high', the choice of group 'Detail', is commented out\n" + f
                         + "18: error: marker names no declared choice\n" + f
                         + "20: error: end line with no open block\n" + f
                         + "21: error: block of 'stereo' is live, but group 'Sound' has no choice\n" + f
                         + "22: error: marker inside the block of line 21, which is not closed\n" + f
                         + "24: error: block is never closed\n");
    EXPECT_EQ(r.err, "configctl: " + game.user + "/settings.xml has 11 errors\n");

    // The same file named directly.
    child_result direct = configctl(game.root, {"--file", "user/settings.xml", "check"});
    EXPECT_EQ(direct.status, 1);
    // With --file the report names the file as it was typed, relative to the current directory.
    // "user/settings.xml" has 17 characters and ":2:" has 3, hence the 20.
    EXPECT_EQ(direct.out.substr(0, 20), "user/settings.xml:2:");
}

TEST(Configctl, CheckIsQuietOnGoodFiles)
{
    example_install game;
    child_result r = game.run({"check"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    // Every file a switch leaves behind is as good as the one before.
    for (const char* choice : {"high", "low", "medium"}) {
        // The example starts at medium, so in the order high, low, medium each step is a real
        // switch and not a request for the current choice, which would write nothing.
        ASSERT_EQ(game.run({"set", "Detail", choice}).status, 0);
        r = game.run({"check"});
        EXPECT_EQ(r.status, 0) << choice;
        EXPECT_EQ(r.out + r.err, "") << choice;
    }
    // Warnings alone leave the status at 0.
    install_tree warned("#groups A\n#cat A x\n#endheader\n");
    r = warned.run({"check"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, warned.user + "/settings.xml:2: warning: choice 'x' has no block\n");
}

// Mistakes in the command line itself end with status 2 and the full help text behind the message,
// while problems with files or names end with 1 and no help. The runs take place in "/" without a
// game, so these mistakes must be found before any data is looked for.
TEST(Configctl, UsageErrors)
{
    const std::string help = usage();
    EXPECT_EQ(help.substr(0, 7), "Usage: ");
    struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{}, "no command given"},
        {{"frobnicate"}, "unknown command frobnicate"},
        {{"get"}, "get: too few arguments"},
        {{"get", "A", "B"}, "get: too many arguments"},
        {{"set", "A"}, "set: too few arguments"},
        {{"list", "--dry-run"}, "unknown option --dry-run for list"},
        {{"--colour", "list"}, "unknown option --colour"},
        {{"--data"}, "--data needs a value"},
        {{"--data", "a", "--data", "b", "list"}, "--data given twice"},
        {{"--data", "a", "--file", "b", "check"}, "--data and --file exclude each other"},
        {{"--file", "x.xml", "list"}, "--file goes with check only"},
    };
    for (const auto& c : cases) {
        child_result r = configctl("/", c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_EQ(r.err, "configctl: " + c.message + "\n" + help) << c.message;
    }
    child_result version = configctl("/", {"--version"});
    EXPECT_EQ(version.status, 0);
    // Compares just the 10 characters of the program's name and the blank, so a new version number
    // does not break the test.
    EXPECT_EQ(version.out.substr(0, 10), "configctl ");
}

// Options are written out whole: what getopt_long would take for one of
// them (an abbreviation, --NAME=VALUE) is an unknown option, and so is a
// lone "-" in front of the command.
TEST(Configctl, OptionsAreWrittenOutWhole)
{
    const std::string help = usage();
    // Some cases turn on what a word is taken for. In "--data -- -" the double dash is the value
    // of --data and ends nothing, so the lone dash is still an option; in "-- -" the options have
    // ended and the dash is read as a command. --help is accepted alone, as usage() runs it, but
    // not with a command behind it.
    struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--verb", "list"}, "unknown option --verb"},
        {{"--dat", "/", "list"}, "unknown option --dat"},
        {{"--data=/", "list"}, "unknown option --data=/"},
        {{"--verbose=1", "list"}, "unknown option --verbose=1"},
        {{"--wait"}, "--wait needs a number of seconds"},
        {{"--wait", "-1", "list"}, "--wait needs a number of seconds"},
        {{"-vx", "list"}, "unknown option -vx"},
        {{"--verbose", "-", "list"}, "unknown option -"},
        {{"--", "-"}, "unknown command -"},
        {{"--data", "--", "-"}, "unknown option -"},
        {{"--help", "list"}, "unknown option --help"},
    };
    for (const auto& c : cases) {
        child_result r = configctl("/", c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.err, "configctl: " + c.message + "\n" + help) << c.message;
    }
}

TEST(Configctl, ProblemsWithTheRequestOrTheFiles)
{
    install_tree game;
    // Built after the installation, because the messages contain its paths. The last case shows
    // that a dry run refuses an unknown choice just as a real switch does.
    struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"get", "Colour"}, "no group 'Colour' in " + game.user + "/settings.xml"},
        {{"set", "Colour", "red"}, "no group 'Colour' in " + game.user + "/settings.xml"},
        {{"set", "Detail", "640x480"},
         "no choice '640x480' in group 'Detail' of " + game.user + "/settings.xml"},
        {{"set", "Detail", "ultra", "--dry-run"},
         "no choice 'ultra' in group 'Detail' of " + game.user + "/settings.xml"},
    };
    for (const auto& c : cases) {
        child_result r = game.run(c.args);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_EQ(r.err, "configctl: " + c.message + "\n") << c.message;
    }
    // Checked once after the loop, for the refused set commands above must have left the file as
    // it was.
    EXPECT_EQ(game.settings(), DETAIL_HIGH);

    child_result r = configctl(game.root, {"--data", "nowhere", "list"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "configctl: cannot enter data directory nowhere: No such file or directory\n");

    r = configctl(game.root, {"--file", "missing.xml", "check"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "configctl: cannot read missing.xml: No such file or directory\n");

    // From here on there is no settings file. The later runs still complain about the setup file
    // and not about the settings, so the setup file has to be dealt with first.
    fs::remove(game.user + "/settings.xml");
    r = game.run({"list"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "configctl: cannot read settings.xml in " + game.user + " nor in " + game.data + "\n");

    // A setup file that names no settings file: its diagnostics, then the
    // window's fatal message in configctl's words.
    write_file(game.data + "/setup.config", "columns 2\n");
    r = game.run({"list"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "configctl: Unable to find name of program. Using default (Application)\n"
              "configctl: Fatal Error. Name of config file not found. What can I do without a config file "
              "to modify?\n"
              "To specify a config file, edit setup.config and add the following line (without the <>):\n"
              "config_file <Name of config file>\n");

    fs::remove(game.data + "/setup.config");
    r = game.run({"list"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "configctl: cannot read setup.config in " + game.user + " nor in " + game.data + "\n");
}

// A setup file with doubtful lines brings warnings but does not stop the switch. Complaints about
// single lines come first, in the order of the file, followed by one message for each setting that
// was left without a usable value.
TEST(Configctl, SetupFileWarningsAndTheTemporaryFileStayInTheirPlace)
{
    install_tree game;
    // A path as the temporary file's name would let a setup file in the
    // player's directory have any file of his replaced by settings text.
    const std::string outside = game.root + "/outside.txt";
    write_file(outside, "mine\n");
    write_file(game.data + "/setup.config",
               "config_file settings.xml\ntemp_file " + outside + "\ntemp_file ../outside.txt\nfancy on\n");
    child_result r = game.run({"set", "Detail", "low"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "configctl: Invalid parameter for temp_file in config file\n"
                     "configctl: Invalid parameter for temp_file in config file\n"
                     "configctl: Unknown line in config file: fancy on\n"
                     "configctl: Unable to find name of program. Using default (Application)\n"
                     "configctl: Unable to find name of temporary file. Using default (config.temp)\n"
                     "configctl: Unable to find number of columns. Using default (3)\n");
    EXPECT_EQ(read_file(outside), "mine\n");
    // Both temp_file lines were refused, one for an absolute path and one for a path leading
    // upwards, so the default name is used in the player's directory. The temporary file stays
    // there after the switch with the same bytes as the new settings.
    EXPECT_EQ(read_file(game.user + "/config.temp"), game.settings());
    EXPECT_EQ(game.settings(), DETAIL_LOW);
}

// configctl with one standard stream (1 or 2) on a terminal of its own and
// the other on a pipe, as a user at a terminal runs it with the other one
// redirected; out and err hold what each received, byte for byte (the
// terminal passes output through as it is).
child_result on_terminal(const std::string& cwd, std::vector<std::string> args, int terminal_fd)
{
    child_result r;
    termios raw{};
    // A raw terminal does not turn "\n" into "\r\n" on output, which would otherwise show up in
    // every comparison.
    cfmakeraw(&raw);
    int terminal = -1, side = -1, other[2];
    if (openpty(&terminal, &side, nullptr, &raw, nullptr) != 0 || pipe(other) != 0)
        return r;
    args.insert(args.begin(), "configctl");
    // Done before the fork, so that the child needs nothing but system calls up to execv.
    std::vector<char*> argv = c_strings(args);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDONLY);
        // 3 - terminal_fd is the other of the two streams: 2 for 1, and 1 for 2. A failure in the
        // child ends with 98, which cannot be mistaken for the 0, 1 and 2 that the tests expect of
        // configctl.
        if (dup2(null, 0) < 0 || dup2(side, terminal_fd) < 0 || dup2(other[1], 3 - terminal_fd) < 0
            || chdir(cwd.c_str()) != 0)
            _exit(98);
        execv(CONFIGCTL, argv.data());
        _exit(98);
    }
    // The parent has to give up its copies of the terminal's program side and of the pipe's
    // writing end. While it held them, the reading loops below would wait for more even after the
    // program had ended.
    close(side);
    close(other[1]);
    std::string& on_terminal = terminal_fd == 1 ? r.out : r.err;
    std::string& on_pipe = terminal_fd == 1 ? r.err : r.out;
    char buffer[4096];
    ssize_t got;
    // The terminal reads EIO once the program, its last user, has ended.
    while ((got = read(terminal, buffer, sizeof buffer)) > 0)
        on_terminal.append(buffer, static_cast<std::size_t>(got));
    // The pipe is read after the terminal has ended, not alongside it. That is enough for the
    // short outputs used here; a program that filled the pipe would wait for a reader while this
    // function still waited for the terminal.
    while ((got = read(other[0], buffer, sizeof buffer)) > 0)
        on_pipe.append(buffer, static_cast<std::size_t>(got));
    close(terminal);
    close(other[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A death by signal is given as a shell gives it, 128 plus the signal's number: 139 for signal
    // 11.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

TEST(Configctl, ControlBytesOfNamesAreShownOnATerminalAsLsShowsThem)
{
    // ESC sequences that clear the screen or colour it, a form feed, a C1
    // control and a letter beyond ASCII, in names, a description and the
    // player's directory.
    install_tree game("<!--\n#groups G\033[31m\n#cat G\033[31m a\033[2J b\fc\n#set G\033[31m a\033[2J\n"
                      "#desc b\fc B\xc3\xa9"
                      "e\xc2\x9b"
                      "1m\n#endheader\n-->\n<!-- #a\033[2J -->\n<x/>\n<!-- #end -->\n"
                      "<!-- #b\fc\n<y/>\n#end -->\n<!-- #z -->\n<!-- #end -->\n");
    // The player's directory gets an ESC into its name too, since paths appear in messages.
    // Version.txt must then be rewritten, because it is what leads the program to that directory.
    const std::string odd_user = game.root + "/us\033er";
    fs::rename(game.user, odd_user);
    write_file(game.data + "/Version.txt", odd_user + " 1.0\n");
    const std::string shown_user = game.root + "/us$'\\033'er";
    // The literals are split because a hexadecimal escape in C++ takes in all hexadecimal digits
    // that follow it: "\xa9e" and "\x9b1" would each be read as one number.
    const std::string raw_list = "G\033[31m\n  * a\033[2J  a\033[2J\n    b\fc    B\xc3\xa9"
                                 "e\xc2\x9b"
                                 "1m\n";
    // The decision is made for each stream by itself. In the check cases the stream on the
    // terminal shows the ESC of the path as $'\033', while the one on the pipe carries the byte.
    // The list is padded by the raw names: two blanks follow the first choice and four the second
    // in both forms, although the shown names differ in length. Of the C1 control both UTF-8 bytes
    // are written in octal, and the accented letter passes as it is.
    struct {
        std::vector<std::string> args;
        int terminal_fd;
        int status;
        std::string out, err;
    } cases[] = {
        {{"list"},
         1,
         0,
         "G$'\\033'[31m\n  * a$'\\033'[2J  a$'\\033'[2J\n    b$'\\f'c    B\xc3\xa9"
         "e$'\\302\\233'1m\n",
         ""},
        {{"list"}, 2, 0, raw_list, ""},
        {{"get", "G\033[31m"}, 1, 0, "a$'\\033'[2J\n", ""},
        {{"get", "G\033[31m"}, 2, 0, "a\033[2J\n", ""},
        {{"check"},
         1,
         1,
         shown_user + "/settings.xml:14: error: marker names no declared choice\n",
         "configctl: " + odd_user + "/settings.xml has 1 error\n"},
        {{"check"},
         2,
         1,
         odd_user + "/settings.xml:14: error: marker names no declared choice\n",
         "configctl: " + shown_user + "/settings.xml has 1 error\n"},
        {{"get", "H\033]0;x\a"},
         2,
         1,
         "",
         "configctl: no group 'H$'\\033']0;x$'\\a'' in " + shown_user + "/settings.xml\n"},
        // What programs read keeps every byte.
        {{"export"}, 1, 0, "G\033[31m a\033[2J\n", ""},
        {{"set", "G\033[31m", "b\fc", "--dry-run"},
         1,
         0,
         "--- a/settings.xml\n+++ b/settings.xml\n@@ -1,15 +1,15 @@\n <!--\n #groups G\033[31m\n"
         " #cat G\033[31m a\033[2J b\fc\n-#set G\033[31m a\033[2J\n+#set G\033[31m b\fc\n"
         " #desc b\fc B\xc3\xa9"
         "e\xc2\x9b"
         "1m\n #endheader\n -->\n-<!-- #a\033[2J -->\n+<!-- #a\033[2J\n <x/>\n-<!-- #end -->\n"
         "-<!-- #b\fc\n-<y/>\n #end -->\n+<!-- #b\fc -->\n+<y/>\n+<!-- #end -->\n <!-- #z -->\n"
         " <!-- #end -->\n",
         ""},
        {{"get", "G\033[31m", "--json"},
         1,
         0,
         "{\"group\": \"G\\u001b[31m\", \"current\": \"a\\u001b[2J\", \"choices\": [{\"name\": "
         "\"a\\u001b[2J\", \"description\": \"a\\u001b[2J\"}, {\"name\": \"b\\u000cc\", \"description\": "
         "\"B\xc3\xa9"
         "e\xc2\x9b"
         "1m\"}]}\n",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " with " + (c.terminal_fd == 1 ? "output" : "errors") + " on a terminal");
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), {"--data", game.data});
        child_result r = on_terminal(game.root, args, c.terminal_fd);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(Configctl, AFileThatCannotBeWrittenStaysWhole)
{
    // Root may write in spite of the permission bits, so the program has to run as another user,
    // and only root can switch to one.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run the program as another user";
    install_tree game;
    // The other user must be able to enter the installation and read the settings, or the run
    // would fail earlier and for another reason. What is denied is making new files in the
    // player's directory, through the missing write bits of 0555.
    fs::permissions(game.root, fs::perms::all);
    chmod(game.user.c_str(), 0555);
    chmod((game.user + "/settings.xml").c_str(), 0644);
    child_result r = run_program(SETPRIV, as_nobody({CONFIGCTL, "--data", game.data, "set", "Detail", "low"}),
                                 in_dir(game.root));
    EXPECT_EQ(r.status, 1);
    // No lock file can be made beside the settings file, so nothing is tried.
    EXPECT_EQ(r.err, "configctl: cannot lock " + game.user + "/settings.xml.lock: Permission denied\n");
    EXPECT_EQ(game.settings(), DETAIL_HIGH);
}

// configctl with the standard streams redirected by the shell: redirection
// is a word such as ">/dev/full" or ">&-".
child_result configctl_redirected(const install_tree& game, const std::string& redirection,
                                  std::vector<std::string> args)
{
    // These two are run bare, without the --data that the other commands need to find the game.
    if (args[0] != "--version" && args[0] != "--help")
        args.insert(args.begin(), {"--data", game.data});
    // The shell gets "sh" as its $0, so "$@" begins with the program's path and continues with
    // args. For {"list"} it runs the program with --data, the directory and list. Because of exec
    // the program takes the shell's place, and the status that comes back is its own.
    args.insert(args.begin(), {"/bin/sh", "-c", "exec \"$@\" " + redirection, "sh", CONFIGCTL});
    return run_program("/bin/sh", args, in_dir(game.root));
}

TEST(Configctl, OutputThatNeverArrivesIsAFailure)
{
    example_install game;
    // Each of these has something to print, without which there would be nothing to lose. The dry
    // run asks for high because the example stands at medium; asking for medium would give an
    // empty diff.
    const std::vector<std::vector<std::string>> commands = {
        {"list"},      {"list", "--json"}, {"get", "Detail"}, {"set", "Detail", "high", "--dry-run"},
        {"--version"}, {"--help"}};
    for (const auto& command : commands) {
        child_result full = configctl_redirected(game, ">/dev/full", command);
        EXPECT_EQ(full.status, 1) << command[0];
        EXPECT_EQ(full.err, "configctl: standard output: No space left on device\n") << command[0];
        child_result closed = configctl_redirected(game, ">&-", command);
        EXPECT_EQ(closed.status, 1) << command[0];
        EXPECT_EQ(closed.err, "configctl: standard output: Bad file descriptor\n") << command[0];
    }
    // check's report, long enough to fill the output buffer more than once.
    std::string many = "#groups A\n#cat A a\n#set A a\n#endheader\n";
    // Every "#end" here stands outside a block and is an error of its own, so the report has 2000
    // lines.
    for (int i = 0; i < 2000; ++i)
        many += "#end\n";
    install_tree broken(many);
    child_result r = configctl_redirected(broken, ">/dev/full", {"check"});
    EXPECT_EQ(r.status, 1);
    // The first line on the error stream is skipped, as it is not the message about the output
    // that this test is after.
    EXPECT_EQ(r.err.substr(r.err.find('\n') + 1), "configctl: standard output: No space left on device\n");
    // Nothing to say and nowhere to say it is no failure.
    r = configctl_redirected(game, ">&-", {"set", "Detail", "low"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// Gives the target of a symbolic link, or an empty string if it cannot be read. The caller polls
// links under /proc that may not exist yet or any more, so a failure has to be an ordinary answer
// and not an exception.
std::string link_of(const std::string& path)
{
    std::error_code error;
    const fs::path target = fs::read_symlink(path, error);
    return error ? "" : target.string();
}

// Started with all three standard descriptors closed, configctl takes them up
// before it opens any file: while a switch waits for the writers' lock, the
// lock file has a descriptor of its own and 0, 1 and 2 are /dev/null.
TEST(Configctl, AClosedStandardDescriptorNeverBecomesAFile)
{
    install_tree game;
    const std::string lock = game.user + "/settings.xml.lock";
    // O_CLOEXEC matters twice. A flock lock belongs to the open file, which a forked child shares,
    // so a descriptor that survived exec would keep the lock held after the test closes its own.
    // It would also be found among the child's descriptors and be taken for the one configctl
    // opened.
    const int held = ::open(lock.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0444);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    child_process child;
    start_program(child, "/bin/sh",
                  {"/bin/sh", "-c", "exec \"$@\" <&- >&- 2>&-", "sh", CONFIGCTL, "--data", game.data, "set",
                   "Detail", "low"},
                  in_dir(game.root));
    const std::string fds = "/proc/" + std::to_string(child.pid) + "/fd/";
    int lock_fd = -1;
    // Only once the child is configctl: between fork and exec it still has
    // this test's descriptors, the held lock among them.
    const std::string exe = "/proc/" + std::to_string(child.pid) + "/exe";
    // Looks for at most 500 times 10 ms, about five seconds, until the child has the lock file
    // open. If that does not happen, lock_fd stays at -1 and the check behind the loop fails.
    for (int tries = 0; tries < 500 && lock_fd < 0; ++tries) {
        // exec keeps the process number, so the same /proc entry stands first for the test, then
        // for the shell and then for configctl; the exe link tells which it is. It holds a
        // resolved path, hence the canonical form of CONFIGCTL.
        for (int fd = 0; fd < 16 && link_of(exe) == fs::canonical(CONFIGCTL).string(); ++fd) {
            if (link_of(fds + std::to_string(fd)) == lock)
                lock_fd = fd;
        }
        usleep(10 * 1000);
    }
    EXPECT_GT(lock_fd, 2);
    // Has to be looked at before the lock is released below, while the child is certain to be
    // waiting still.
    for (int fd = 0; fd <= 2; ++fd)
        EXPECT_EQ(link_of(fds + std::to_string(fd)), "/dev/null") << fd;
    ::close(held);
    // With the held descriptor closed the lock is free, and the waiting switch must go through and
    // do its work as usual.
    child_result r = finish_child(child, 60);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(game.settings(), DETAIL_LOW);
}

TEST(Configctl, DoubleDashEndsTheOptions)
{
    // The group and its choices have names that look like options, one of them even that of a real
    // option, --json. Without the double dash they could not be given on a command line.
    install_tree game("#groups -g\n#cat -g -x --json\n#set -g --json\n#endheader\n<!-- #-x\n#end -->\n"
                      "<!-- #--json -->\n<!-- #end -->\n");
    child_result r = game.run({"set", "--", "-g", "-x"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(game.settings(), "#groups -g\n#cat -g -x --json\n#set -g -x\n#endheader\n<!-- #-x -->\n"
                               "<!-- #end -->\n<!-- #--json\n#end -->\n");
    r = game.run({"get", "--", "-g"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "-x\n");
    r = game.run({"set", "--dry-run", "--", "-g", "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out, "");
    EXPECT_EQ(game.settings().find("#set -g -x\n") != std::string::npos, true);
    // A double dash in front of the command ends just the options that stand there. Behind the
    // command options are looked for again, so -g is refused here and needs the second double dash
    // of the next run.
    r = configctl(game.root, {"--data", game.data, "--", "get", "-g"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "configctl: unknown option -g for get");
    r = configctl(game.root, {"--data", game.data, "--", "get", "--", "-g"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "-x\n");
}

TEST(Configctl, CheckReportsNamesDeclaredTwiceAndListShowsWhatTheWindowShows)
{
    install_tree game("#groups Resolution Detail Detail\n" // 1
                      "#cat Resolution 640x480 640x480\n"  // 2
                      "#cat Detail low high\n"             // 3
                      "#cat Detail high\n"                 // 4
                      "#set Resolution 640x480\n"          // 5
                      "#set Detail high\n"                 // 6
                      "#endheader\n"                       // 7
                      "<!-- #640x480 -->\n<!-- #end -->\n" // 8, 9
                      "<!-- #low\n#end -->\n"              // 10, 11
                      "<!-- #high -->\n<!-- #end -->\n");  // 12, 13
    child_result r = game.run({"check"});
    const std::string f = game.user + "/settings.xml:";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, f + "1: error: group 'Detail' is declared twice\n" + f
                         + "2: error: choice '640x480' is declared twice\n" + f
                         + "4: error: choice 'high' is declared twice\n");
    EXPECT_EQ(r.err, "configctl: " + game.user + "/settings.xml has 3 errors\n");
    r = game.run({"list"});
    EXPECT_EQ(r.status, 0);
    // The choices of both #cat lines are gathered under Detail, and both groups of that name show
    // them all. The star is given once: to the first of two equal choices, and to the first of two
    // equal groups.
    EXPECT_EQ(r.out, "Resolution\n"
                     "  * 640x480  640x480\n"
                     "    640x480  640x480\n"
                     "Detail\n"
                     "    low      low\n"
                     "  * high     high\n"
                     "    high     high\n"
                     "Detail\n"
                     "    low      low\n"
                     "    high     high\n"
                     "    high     high\n");
}

TEST(Configctl, CheckReportsAGroupWithTheEmptyName)
{
    // Header words are separated by single blanks, so the two blanks behind #groups enclose an
    // empty word, which counts as a name.
    install_tree game(
        "#groups  Detail\n#cat Detail low\n#set Detail low\n#endheader\n<!-- #low -->\n<!-- #end -->\n");
    child_result r = game.run({"check"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              game.user
                  + "/settings.xml:1: error: #groups declares a group with the empty name (two blanks in a "
                    "row)\n");
    EXPECT_EQ(r.err, "configctl: " + game.user + "/settings.xml has 1 error\n");
}

// A choice with the empty name shows as a button with no label, and no
// command can name it or tell it from none: an error even where it has a
// block of its own, which is no further problem.
TEST(Configctl, CheckReportsAChoiceWithTheEmptyName)
{
    // "low  high" gives three choices: low, the empty name and high. The last block, opened by a
    // bare "#", belongs to the empty name.
    install_tree game("#groups Detail\n#cat Detail low  high\n#set Detail low\n#endheader\n"
                      "<!-- #low -->\n<!-- #end -->\n<!-- #high\n#end -->\n<!-- #\n#end -->\n");
    child_result r = game.run({"check"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(
        r.out,
        game.user
            + "/settings.xml:2: error: #cat declares a choice with the empty name (two blanks in a row)\n");
    EXPECT_EQ(r.err, "configctl: " + game.user + "/settings.xml has 1 error\n");
}

// list --null: each name as it is, for the shell completions; none that no
// argument could carry.
TEST(Configctl, ListNullGivesEveryNameByteForByte)
{
    // Made with a length, because the literal "\0" would be read as a C string and give an empty
    // one.
    const std::string nul(1, '\0');
    install_tree game("#groups  A\t$(x) A B\xff -g\n#cat A\t$(x) \x1b[31m  *\n#cat B\xff c" + nul
                      + "d\n#cat -g -x -x\n#cat  e\n#endheader\n");
    child_result r = game.run({"list", "--null"});
    EXPECT_EQ(r.status, 0) << r.err;
    // G stands before a group, C before a choice of the group last named, and a NUL ends each
    // entry. Left out are the empty group together with its choice e, the empty choice between the
    // two blanks, and the choice with a NUL inside, which no argument can hold. The tab belongs to
    // its name, so the first group is not the plain A behind it, and -x appears twice as it was
    // declared.
    EXPECT_EQ(r.out, "GA\t$(x)" + nul + "C\x1b[31m" + nul + "C*" + nul + "GA" + nul + "GB\xff" + nul + "G-g"
                         + nul + "C-x" + nul + "C-x" + nul);
    r = game.run({"list", "--null", "--json"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "configctl: --json and --null exclude each other");
}

TEST(Configctl, NamesEachPlaceItLookedInOnce)
{
    install_tree game;
    fs::remove(game.data + "/setup.config");
    child_result r = game.run({"list"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "configctl: cannot read setup.config in " + game.user + " nor in " + game.data + "\n");
    // The per-user directory is the data directory itself.
    write_file(game.data + "/Version.txt", game.data + "\n");
    r = game.run({"list"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "configctl: cannot read setup.config in " + game.data + "\n");
}

// A settings file with NUL bytes in a header line, a content line and a
// marker line, in the form the rewriter leaves it in: Detail on high, or on low.
std::string with_nul_bytes(bool low)
{
    const std::string nul(1, '\0');
    // The two forms differ in the #set line and in the four marker lines around the blocks of low
    // and high. The block whose name holds a NUL is commented out in both, and no content line
    // changes.
    return "<!--\n#groups Resolution Detail\n#cat Resolution 640x480 800x600\n#cat Detail low me" + nul
           + "dium high\n#set Resolution 800x600\n#set Detail " + (low ? "low" : "high")
           + "\n#endheader\n-->\n<config a='" + nul + "'>\n" + (low ? "<!-- #low -->\n" : "<!-- #low\n")
           + "<detail level='1'/>\n" + (low ? "<!-- #end -->\n" : "#end -->\n")
           + (low ? "<!-- #high\n" : "<!-- #high -->\n") + "<detail level='3'" + nul + "/>\n"
           + (low ? "#end -->\n" : "<!-- #end -->\n") + "<!-- #me" + nul + "dium\n<x" + nul + "/>\n#end -->\n"
           + "</config>" + nul + "\n";
}

TEST(Configctl, NulBytesAreOrdinaryBytesOfTheirWords)
{
    install_tree game(with_nul_bytes(false)), dry(with_nul_bytes(false));
    child_result r = game.run({"set", "Detail", "low"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(game.settings(), with_nul_bytes(true));
    r = game.run({"check"});
    EXPECT_EQ(r.status, 0);
    // The choice with the NUL draws no warning, which shows that its #cat word and its marker were
    // compared beyond that byte. The two resolutions have no blocks, but warnings leave the status
    // at 0.
    EXPECT_EQ(r.out, game.user + "/settings.xml:3: warning: choice '640x480' has no block\n" + game.user
                         + "/settings.xml:3: warning: choice '800x600' has no block\n");

    // The dry run's diff holds every byte, and GNU patch makes of it what set wrote.
    r = dry.run({"set", "Detail", "low", "--dry-run"});
    EXPECT_EQ(r.status, 0) << r.err;
    write_file(dry.root + "/change.diff", r.out);
    // -p1 takes the a/ and b/ off the names in the diff, so that patch finds settings.xml in the
    // directory it runs in. The diff itself lies one level up.
    child_result patch =
        run_program("/usr/bin/patch", {"patch", "-p1", "-i", "../change.diff"}, in_dir(dry.user));
    EXPECT_EQ(patch.status, 0) << patch.out << patch.err;
    EXPECT_EQ(dry.settings(), with_nul_bytes(true));

    // A name with a NUL byte in it, given twice, is reported whole; the model
    // of the window and of list cannot hold such a name and leaves it out.
    const std::string nul(1, '\0');
    install_tree twice("#groups Detail\n#cat Detail low me" + nul + "dium me" + nul + "dium\n#endheader\n");
    r = twice.run({"check"});
    EXPECT_EQ(r.status, 1);
    const std::string f = twice.user + "/settings.xml:";
    EXPECT_EQ(r.out, f + "2: error: choice 'me" + nul + "dium' is declared twice\n" + f
                         + "2: warning: choice 'low' has no block\n" + f + "2: warning: choice 'me" + nul
                         + "dium' has no block\n");
    r = twice.run({"list"});
    EXPECT_EQ(r.out, "Detail\n    low  low\n");
}

// Settings files, setup files and version files that are no regular files
// are refused at once, and the refusal names the file.
TEST(Configctl, OnlyRegularFilesAreRead)
{
    install_tree game;
    const std::string settings = game.user + "/settings.xml";
    fs::remove(settings);
    // Opening a FIFO for reading normally waits until someone writes to it, and nobody does here.
    // A program that did not look at the kind of file first would hang instead of answering.
    ASSERT_EQ(mkfifo(settings.c_str(), 0600), 0);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"get", "Detail"}, {"list"}, {"check"}, {"set", "Detail", "low"}}) {
        child_result r = game.run(args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.err, "configctl: " + settings + " is not a regular file\n") << args[0];
    }
    fs::remove(settings);
    // A link to an endless device: links are followed when the kind of file is judged, but the
    // message names the path of the link and not its target.
    fs::create_symlink("/dev/zero", settings);
    child_result r = game.run({"get", "Detail"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "configctl: " + settings + " is not a regular file\n");
    r = configctl(game.root, {"--file", "/dev/zero", "check"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "configctl: /dev/zero is not a regular file\n");
    r = configctl(game.root, {"--file", game.user, "check"});
    EXPECT_EQ(r.err, "configctl: " + game.user + " is not a regular file\n");

    // The regular file back in its place is read as ever.
    fs::remove(settings);
    write_file(settings, DETAIL_HIGH);
    // Kept aside and put back afterwards, because the runs that follow need a proper setup file
    // again.
    fs::rename(game.data + "/setup.config", game.root + "/setup.config");
    ASSERT_EQ(mkfifo((game.data + "/setup.config").c_str(), 0600), 0);
    r = game.run({"get", "Detail"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "configctl: " + game.data + "/setup.config is not a regular file\n");
    fs::remove(game.data + "/setup.config");
    fs::rename(game.root + "/setup.config", game.data + "/setup.config");

    // A Version.txt that never ends leaves the default per-user directory.
    fs::remove(game.data + "/Version.txt");
    fs::create_symlink("/dev/zero", game.data + "/Version.txt");
    r = configctl(game.data, {"get", "Detail"});
    EXPECT_EQ(r.status, 1);
}

// The dry run's diff, applied by GNU patch to the file as it was, gives
// exactly the file that set writes, whatever bytes and line ends it holds.
TEST(Configctl, GnuPatchMakesOfTheDryRunWhatSetWrites)
{
    std::string crlf;
    // Turns each line end into CR LF, so the lines that change and the ones around them carry a CR
    // that the diff has to keep.
    for (char c : DETAIL_HIGH)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string no_final_newline = DETAIL_HIGH.substr(0, DETAIL_HIGH.size() - 1);
    // The last line has no newline and is itself changed: it closes the live block of high, which
    // the switch to low comments out. The text before this one also lacks the final newline, so
    // the pair covers a diff that must mark its absence in either place.
    const std::string last_line_changes = HEADER + "#set Detail high\n" + HEADER_END
                                          + "<!-- #low\n<a/>\n#end -->\n<!-- #high -->\n<b/>\n<!-- #end -->";
    for (const std::string& text : {with_nul_bytes(false), crlf, no_final_newline, last_line_changes}) {
        install_tree real(text), dry(text);
        ASSERT_EQ(real.run({"set", "Detail", "low"}).status, 0);
        child_result r = dry.run({"set", "Detail", "low", "--dry-run"});
        EXPECT_EQ(r.status, 0) << r.err;
        write_file(dry.root + "/change.diff", r.out);
        child_result patch =
            run_program("/usr/bin/patch", {"patch", "-p1", "-i", "../change.diff"}, in_dir(dry.user));
        EXPECT_EQ(patch.status, 0) << patch.out << patch.err;
        EXPECT_EQ(dry.settings(), real.settings());
        // Guards against a hollow success: if set changed nothing, an empty diff would make the
        // two files equal as well.
        EXPECT_NE(real.settings(), text);
    }
}

} // namespace
