// Tests of configctl's export, get --json, import, set of several groups and
// reset, run as the real program on a scratch installation: their output,
// their errors, and their writes (one replacement of the settings file for a
// change, none at all when nothing changes, told by its inode and mtime).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "install.h"
#include "jsonread.h"

namespace {

namespace fs = std::filesystem;

// Runs configctl as a child process on scratch installations and checks its exit status, both
// output streams and the settings file it leaves. A stamp of the settings file taken before a run
// and compared after it tells a rewrite from no write, even where the text is the same. Batched
// changes are checked against a twin installation that gets the same changes one at a time, and
// dry runs against the output of the system's diff. Pipes and standard input go through a small
// shell helper, and the usage text is asked of the program itself so that the error tests follow
// its wording.
std::string usage()
{
    return run_program(CONFIGCTL, {"configctl", "--help"}).out;
}

// A shell line run in the installation's root, with $C the program and $D
// the data directory.
child_result shell(const install_tree& game, const std::string& line)
{
    // The single quotes keep a path with blanks in one word, so neither path may hold a single
    // quote itself. The status that comes back is that of the line's last command.
    return run_program("/bin/sh", {"sh", "-c", "C='" CONFIGCTL "'; D='" + game.data + "'; " + line},
                       in_dir(game.root));
}

// The worked example without a #set line for Detail: the high block is live.
const std::string DETAIL_UNSET = HEADER + HEADER_END
                                 + "<!-- #low\n<detail level='1'/>\n#end -->\n"
                                   "<!-- #high -->\n<detail level='3'/>\n<!-- #end -->\n</config>\n";

// The same state is asked for through several commands, so that a command which worked out the
// current choice in its own way would disagree here.
TEST(ConfigctlChanges, ListGetAndExportShowTheChoiceASwitchTakes)
{
    example_install example;
    child_result r = example.run({"export"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "Resolution 1024x768\nDetail medium\nShadows softshadows\nSound stereo\nMusic musicon\n");
    EXPECT_EQ(r.err, "");
    r = example.run({"export", "--json"});
    // parse_json gives back a flat rendering with strings in angle brackets, so a null current
    // choice, seen further down, can't be taken for a choice named null.
    EXPECT_EQ(parse_json(r.out),
              "[{<group>=<Resolution>,<current>=<1024x768>},{<group>=<Detail>,<current>=<medium>},"
              "{<group>=<Shadows>,<current>=<softshadows>},{<group>=<Sound>,<current>=<stereo>},"
              "{<group>=<Music>,<current>=<musicon>}]");
    r = example.run({"get", "Music", "--json"});
    EXPECT_EQ(parse_json(r.out), "{<group>=<Music>,<current>=<musicon>,<choices>=["
                                 "{<name>=<musicon>,<description>=<Music on>},"
                                 "{<name>=<musicoff>,<description>=<Music off>}]}");

    // No #set line: the choice whose own blocks are live, everywhere alike.
    install_tree unset(DETAIL_UNSET);
    // Detail's low block is commented out and its high block is not, so high is current although
    // no line of the header says so.
    EXPECT_EQ(unset.run({"export"}).out, "Resolution 800x600\nDetail high\n");
    EXPECT_EQ(unset.run({"get", "Detail"}).out, "high\n");
    EXPECT_EQ(unset.run({"list"}).out, "Resolution\n    640x480  Small window\n  * 800x600  800x600\n"
                                       "Detail\n    low      low\n  * high     high\n");

    // #set none and no live block: none.
    install_tree none(DETAIL_NONE);
    // No choice has a different form in each output: export prints the word none, which import
    // takes back, plain get prints nothing at all, and JSON has null.
    EXPECT_EQ(none.run({"export"}).out, "Resolution 800x600\nDetail none\n");
    EXPECT_EQ(none.run({"get", "Detail"}).out, "");
    EXPECT_EQ(parse_json(none.run({"get", "Detail", "--json"}).out),
              "{<group>=<Detail>,<current>=null,<choices>=[{<name>=<low>,<description>=<low>},"
              "{<name>=<high>,<description>=<high>}]}");
    // A failure under --json is still a plain message on the error stream, with standard output
    // left empty so that a reader never gets half an object.
    r = none.run({"get", "Nope", "--json"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "configctl: no group 'Nope' in " + none.user + "/settings.xml\n");
}

// What export prints must be what import regards as current already, for every odd header shape
// below; otherwise saving and restoring would rewrite the file.
TEST(ConfigctlChanges, ExportPipedIntoImportWritesNothing)
{
    // A group declared twice is exported once.
    const std::string twice = "#groups A A\n#cat A x y\n#set A y\n#endheader\n<!-- #y -->\n<!-- #end -->\n";
    // The list holds A with y and then A with no choice; keeping the first place of each name
    // leaves the single line A y. Without that step import would meet A a second time, which it
    // refuses.
    EXPECT_EQ(install_tree(twice).run({"export"}).out, "A y\n");
    // No line can name a group with the empty name (two blanks) or a tab in
    // its name: export gives it none, so import never meets it.
    const std::string unnamed =
        "#groups  A a\tb\n#cat  e\n#cat a\tb t\n#cat A x y\n#set A y\n#set  e\n#endheader\n"
        "<!-- #y -->\n<!-- #end -->\n<!-- #e -->\n<!-- #end -->\n";
    EXPECT_EQ(install_tree(unnamed).run({"export"}).out, "A y\n");
    // Shapes whose current choice is not what their #set line says: two live
    // blocks and no #set line (none), a #set naming no choice (the live
    // block's), #set none with one live block (that block's).
    const std::string blocks = "<!-- #low -->\n<detail level='1'/>\n<!-- #end -->\n"
                               "<!-- #high -->\n<detail level='3'/>\n<!-- #end -->\n</config>\n";
    const std::string both_live = HEADER + HEADER_END + blocks;
    const std::string set_names_nothing = HEADER + "#set Detail medium\n" + HEADER_END
                                          + "<!-- #low\n<detail level='1'/>\n#end -->\n"
                                            "<!-- #high -->\n<detail level='3'/>\n<!-- #end -->\n</config>\n";
    const std::string none_but_live = HEADER + "#set Detail none\n" + HEADER_END
                                      + "<!-- #low -->\n<detail level='1'/>\n<!-- #end -->\n"
                                        "<!-- #high\n<detail level='3'/>\n#end -->\n</config>\n";
    EXPECT_EQ(install_tree(both_live).run({"export"}).out, "Resolution 800x600\nDetail none\n");
    EXPECT_EQ(install_tree(set_names_nothing).run({"export"}).out, "Resolution 800x600\nDetail high\n");
    // The live block wins over the #set line here. An import that compared Detail low with the
    // none of that line would see a change and write, and the loop below would fail.
    EXPECT_EQ(install_tree(none_but_live).run({"export"}).out, "Resolution 800x600\nDetail low\n");
    for (const std::string& text :
         {read_file(std::string(EXAMPLE_DATA) + "/settings.xml"), DETAIL_UNSET, DETAIL_NONE, twice, unnamed,
          both_live, set_names_nothing, none_but_live}) {
        install_tree game(text);
        const std::string before = stamp(game.user + "/settings.xml");
        child_result r = shell(game, "\"$C\" --data \"$D\" export | \"$C\" --data \"$D\" import");
        // This is import's status alone, as the pipeline's last command. A complaint from export
        // would still show in the check of the error stream, which both programs share.
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out + r.err, "");
        // Equal text alone would not do, because a rewrite with the same bytes leaves the text
        // equal; the missing temporary file shows that no write was even begun.
        EXPECT_EQ(stamp(game.user + "/settings.xml"), before);
        EXPECT_EQ(game.settings(), text);
        EXPECT_FALSE(file_exists(game.user + "/settings.tmp"));
    }
}

// One import of three groups must leave the bytes that three runs of set leave, in the order of
// the lines of the file.
TEST(ConfigctlChanges, ImportSwitchesEveryGroupInOneCommitAsSeparateSetsWould)
{
    example_install imported, one_by_one;
    // Each line tries another freedom of the format: a comment, an empty line, a CR LF ending,
    // blanks before and after, a tab between the words, and a last line without its line feed.
    write_file(imported.root + "/safe.txt",
               "# safe mode\n\nDetail low\r\n  Resolution\t640x480  \nMusic musicoff");
    const std::string before = stamp(imported.user + "/settings.xml");
    child_result r = imported.run({"import", "safe.txt"}); // named from where the command was given
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_NE(stamp(imported.user + "/settings.xml"), before);
    for (const auto& [g, c] : std::vector<std::pair<std::string, std::string>>{
             {"Detail", "low"}, {"Resolution", "640x480"}, {"Music", "musicoff"}})
        ASSERT_EQ(one_by_one.run({"set", g, c}).status, 0);
    // Whole files are compared, so a batch that made the right choices but left different text
    // around them would fail too.
    EXPECT_EQ(imported.settings(), one_by_one.settings());
    // The temporary file holds the committed text, as after a click.
    EXPECT_EQ(read_file(imported.user + "/settings.tmp"), imported.settings());

    // GROUP none is the disable pass alone; from standard input, "-" or no name.
    install_tree game(DETAIL_HIGH);
    // Starting from high, none has to turn the live block off without turning another on, which is
    // exactly the text of DETAIL_NONE.
    r = shell(game, "echo 'Detail none' | \"$C\" --data \"$D\" import -");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(game.settings(), DETAIL_NONE);
    const std::string after = stamp(game.user + "/settings.xml");
    r = shell(game, "echo 'Detail none' | \"$C\" --data \"$D\" import");
    EXPECT_EQ(r.status, 0);
    // Detail is none already by now, so the second import, this time without the dash, finds
    // nothing to change and must leave the file alone.
    EXPECT_EQ(stamp(game.user + "/settings.xml"), after);
}

// An import is all or nothing: every line is checked before the file is touched, and all
// complaints come in one run.
TEST(ConfigctlChanges, ImportRefusesABadFileWholeNamingEachBadLine)
{
    install_tree game(DETAIL_HIGH);
    write_file(game.root + "/bad.txt", "Detail low\nNope x\n# fine\n\nResolution 1024x768\nResolution\n"
                                       "Detail high\nResolution 640x480 extra\n");
    const std::string before = stamp(game.user + "/settings.xml");
    child_result r = game.run({"import", "bad.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "configctl: bad.txt:2: no group 'Nope'\n"
                     "configctl: bad.txt:5: no choice '1024x768' in group 'Resolution'\n"
                     "configctl: bad.txt:6: expected GROUP CHOICE, found 1 word\n"
                     "configctl: bad.txt:7: group 'Detail' already given on line 1\n"
                     "configctl: bad.txt:8: expected GROUP CHOICE, found 3 words\n"
                     "configctl: bad.txt: 5 bad lines; nothing changed\n");
    EXPECT_EQ(stamp(game.user + "/settings.xml"), before);

    // The doubled backslash reaches the shell as a single one, and printf turns it into the line
    // feed. With one bad line the summary uses the singular.
    r = shell(game, "printf 'Detail\\n' | \"$C\" --data \"$D\" import");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "configctl: standard input:1: expected GROUP CHOICE, found 1 word\n"
                     "configctl: standard input: 1 bad line; nothing changed\n");

    // A name with a NUL byte is named whole; an endless stream is cut off.
    write_file(game.root + "/nul.txt", std::string("Detail\0x low\n", 13));
    r = game.run({"import", "nul.txt"});
    EXPECT_EQ(r.status, 1);
    // Again the length carries the text past its NUL: 42 bytes up to and including the line feed.
    // A message cut at the NUL would name the group Detail, which does exist.
    EXPECT_EQ(r.err, std::string("configctl: nul.txt:1: no group 'Detail\0x'\n", 42)
                         + "configctl: nul.txt: 1 bad line; nothing changed\n");
    // 20000000 bytes are more than the 16777216 of 16 MiB. They hold no line feed, so a limit
    // checked only at line ends would not stop the reading.
    r = shell(game, "head -c 20000000 /dev/zero | \"$C\" --data \"$D\" import");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "configctl: standard input is longer than 16 MiB; nothing changed\n");

    r = game.run({"import", "missing.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "configctl: cannot read missing.txt: No such file or directory\n");
    // The stamp from the start of the test still holds after all five refused imports.
    EXPECT_EQ(stamp(game.user + "/settings.xml"), before);
}

// One installation makes the change for real and supplies the expected result, while the other
// only shows it.
TEST(ConfigctlChanges, DryRunOfImportAndOfSeveralSetsShowsTheOneDiff)
{
    example_install real, dry;
    ASSERT_EQ(real.run({"set", "Detail=high", "Music=musicoff"}).status, 0);
    // The result goes into the root and not beside the settings file, so that the directory
    // listing at the end of the test still holds one name.
    write_file(dry.root + "/after.xml", real.settings());
    child_result diff = run_program("/usr/bin/diff", {"diff", "-u", dry.user + "/settings.xml", "after.xml"},
                                    in_dir(dry.root));
    // diff exits with 1 when the files differ; 0 would mean that the sample change does nothing,
    // and 2 that diff itself failed.
    ASSERT_EQ(diff.status, 1);
    // The first two lines of diff's output carry real paths and times. The inner find ends the
    // first line, the outer one the second, and the body starts one past that.
    const std::size_t body = diff.out.find('\n', diff.out.find('\n') + 1) + 1;
    const std::string expected = "--- a/settings.xml\n+++ b/settings.xml\n" + diff.out.substr(body);

    write_file(dry.root + "/two.txt", "Detail high\nMusic musicoff\n");
    const std::string before = stamp(dry.user + "/settings.xml");
    // Both ways of naming the two changes have to give one and the same diff, against the file as
    // it stands and not one diff per group.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"import", "two.txt", "--dry-run"}, {"set", "Detail=high", "Music=musicoff", "--dry-run"}}) {
        child_result r = dry.run(args);
        EXPECT_EQ(r.status, 0) << args[0];
        EXPECT_EQ(r.err, "") << args[0];
        EXPECT_EQ(r.out, expected) << args[0];
    }
    EXPECT_EQ(stamp(dry.user + "/settings.xml"), before);
    // A dry run leaves no temporary file behind either.
    EXPECT_EQ(dir_entries(dry.user), std::vector<std::string>{"settings.xml"});
}

TEST(ConfigctlChanges, SetOfSeveralGroupsEqualsTheirSetsAndChecksThemAll)
{
    example_install together, apart;
    child_result r = together.run({"set", "Detail=high", "Resolution=640x480", "Shadows=sharpshadows"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    for (const auto& [g, c] : std::vector<std::pair<std::string, std::string>>{
             {"Detail", "high"}, {"Resolution", "640x480"}, {"Shadows", "sharpshadows"}})
        ASSERT_EQ(apart.run({"set", g, c}).status, 0);
    EXPECT_EQ(together.settings(), apart.settings());

    // All already current: nothing written.
    std::string before = stamp(together.user + "/settings.xml");
    r = together.run({"--verbose", "set", "Detail=high", "Shadows=sharpshadows"});
    EXPECT_EQ(r.status, 0);
    // With --verbose other messages may come first, so only the text from the last program prefix
    // onward is compared.
    EXPECT_EQ(r.err.substr(r.err.rfind("configctl: ")), "configctl: nothing to change; nothing written\n");
    EXPECT_EQ(stamp(together.user + "/settings.xml"), before);

    // One bad name stops all of them; each is named.
    r = together.run({"set", "Detail=low", "Nope=x", "Music=loud"});
    // Names the settings file does not know give status 1, while mistakes in the form of the
    // command line give 2.
    EXPECT_EQ(r.status, 1);
    const std::string file = together.user + "/settings.xml";
    EXPECT_EQ(r.err, "configctl: no group 'Nope' in " + file
                         + "\nconfigctl: no choice 'loud' in group 'Music' of " + file + "\n");
    // Detail=low was valid and would have been a change from high, so an unchanged stamp shows
    // that the names are checked before any switch is written.
    EXPECT_EQ(stamp(file), before);
}

TEST(ConfigctlChanges, UsageErrorsWriteNothing)
{
    // Each case pairs the words after the program's name with the message they earn. The two
    // import file names are never created here: the count of arguments is refused before a file is
    // opened.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"set", "Detail=low", "Detail=high"}, "set: group 'Detail' named twice"},
        {{"set", "Detail", "low", "Resolution=640x480"},
         "set: GROUP CHOICE and GROUP=CHOICE cannot be mixed"},
        {{"set", "Detail=low", "Resolution"}, "set: GROUP CHOICE and GROUP=CHOICE cannot be mixed"},
        {{"set", "Detail"}, "set: too few arguments"},
        {{"set", "Detail", "low", "high"}, "set: too many arguments"},
        {{"import", "a.txt", "b.txt"}, "import: too many arguments"},
        {{"reset", "Detail", "Detail"}, "reset: group 'Detail' named twice"},
        {{"export", "Detail"}, "export: too many arguments"},
        {{"export", "--dry-run"}, "unknown option --dry-run for export"},
        {{"import", "--json"}, "unknown option --json for import"},
    };
    install_tree game(DETAIL_LOW);
    const std::string before = stamp(game.user + "/settings.xml");
    for (const auto& [args, message] : cases) {
        child_result r = game.run(args);
        EXPECT_EQ(r.status, 2) << message;
        EXPECT_EQ(r.out, "") << message;
        // The message comes first and the full help after it, all on the error stream.
        EXPECT_EQ(r.err, "configctl: " + message + "\n" + usage());
    }
    EXPECT_EQ(stamp(game.user + "/settings.xml"), before);
}

// The player's file and the game's file are separate here; reset reads choices from the game's and
// writes the player's.
TEST(ConfigctlChanges, ResetGoesBackToTheChoicesTheGameShips)
{
    install_tree game(DETAIL_LOW);
    write_file(game.data + "/settings.xml", DETAIL_HIGH);
    const std::string shipped = stamp(game.data + "/settings.xml");
    child_result r = game.run({"reset"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(game.settings(), DETAIL_HIGH);
    EXPECT_EQ(stamp(game.data + "/settings.xml"), shipped);
    const std::string after = stamp(game.user + "/settings.xml");
    EXPECT_EQ(game.run({"reset", "Detail"}).status, 0);
    // Detail is high in both files after the first reset, so naming it again must not cause a
    // write.
    EXPECT_EQ(stamp(game.user + "/settings.xml"), after);

    // A group the game's header leaves unset stays, with a warning; "none" is none.
    std::string none_shipped = DETAIL_NONE;
    // The line is 24 bytes long with its line feed. If DETAIL_NONE ever lost that line, find would
    // give npos and erase would throw, which fails the test instead of letting it pass by chance.
    none_shipped.erase(none_shipped.find("#set Resolution 800x600\n"), 24);
    write_file(game.data + "/settings.xml", none_shipped);
    r = game.run({"reset"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "configctl: warning: " + game.data
                         + "/settings.xml sets no choice of group 'Resolution'; left as it is\n");
    // Detail followed the game's file from high to none while Resolution kept its 800x600, so the
    // result is DETAIL_NONE with its Resolution line still there.
    EXPECT_EQ(game.settings(), DETAIL_NONE);

    r = game.run({"reset", "Nope"});
    EXPECT_EQ(r.status, 1);
    // The unknown group is reported against the player's file, not the game's.
    EXPECT_EQ(r.err, "configctl: no group 'Nope' in " + game.user + "/settings.xml\n");
}

TEST(ConfigctlChanges, ResetRefusesTheGamesOwnFile)
{
    // This tree starts without a settings file in the data directory, so the first reset has
    // nothing to read choices from.
    install_tree game(DETAIL_LOW);
    child_result r = game.run({"reset"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "configctl: cannot read " + game.data + "/settings.xml: No such file or directory\n");

    // The player's file is the game's own: none at all, or a link to it.
    fs::rename(game.user + "/settings.xml", game.data + "/settings.xml");
    // The stamp is taken after the move and has to last through all the refused resets below.
    const std::string own = stamp(game.data + "/settings.xml");
    r = game.run({"reset"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "configctl: nothing to reset: " + game.data + "/settings.xml is the game's own file\n");
    // A symbolic link can be found out by resolving its path, but a hard link is an equal name of
    // the same file, so only a comparison of the files themselves tells that one.
    for (const bool symbolic : {true, false}) {
        // In the first round there is nothing to remove, which is no error. In the second the
        // symbolic link itself goes and not its target, so the game's file is still there to link
        // to.
        fs::remove(game.user + "/settings.xml");
        if (symbolic)
            fs::create_symlink(game.data + "/settings.xml", game.user + "/settings.xml");
        else
            fs::create_hard_link(game.data + "/settings.xml", game.user + "/settings.xml");
        r = game.run({"reset", "Detail"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  "configctl: nothing to reset: " + game.user + "/settings.xml is the game's own file\n");
    }
    EXPECT_EQ(stamp(game.data + "/settings.xml"), own);
}

} // namespace
