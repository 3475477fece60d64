// Tests of a rewriter pass, one locked switch of the live path, on fixture
// files: the worked click examples, the line rules and their edge cases, long
// lines, and the fatal stops.
#include "configurator/wrappers.h"
#include "rewrite/rewrite.h"
#include "settings/datadir.h"
#include "settings/setupfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "testing/process.h"
#include "testing/testsupport.h"

namespace {

// A configuration file and a temporary file in a scratch directory, both named
// by full path, with the data directory pointing at a second scratch directory.
class Pass : public ::testing::Test {
  protected:
    // Runs before each test, so a test may redirect the global names without affecting the next
    // one.
    void SetUp() override
    {
        config = dir / "settings.xml";
        temp = dir / "settings.tmp";
        // CONFIG holds bare pointers into the fixture's strings. The strings must outlive each
        // pass and must not be reassigned while CONFIG points at them.
        CONFIG.config_file = config.data();
        CONFIG.temp_file = temp.data();
        origconfig = false;
        std::snprintf(origpath, ORIGPATH_SIZE, "%s", data.path.c_str());
    }
    // Runs one pass on before; checks the file and the temporary file
    // afterwards: a pass that changes nothing writes nothing.
    void expect_pass(const std::string& before, pass_mode mode, const char* catagory_name,
                     const char* group_name, const std::string& after)
    {
        // The pass runs in the test's own process, so this helper suits only input that ends
        // without a fatal stop; the fatal cases use a child.
        write_file(config, before);
        // An old temporary file would hide whether this pass wrote one, so its absence is made
        // certain first.
        std::remove(temp.c_str());
        Modconfig(mode, catagory_name, group_name);
        EXPECT_EQ(read_file(config), after);
        // Cleaning up line ends counts as a change too: a file that only loses trailing blanks or
        // gains its final line feed is written through the temporary file like a switched one.
        if (after == before)
            EXPECT_FALSE(file_exists(temp));
        else
            EXPECT_EQ(read_file(temp), after);
    }
    temp_dir dir, data;
    std::string config, temp;
};

// Each line gets a line feed, the last one included, which is also how a pass ends the files it
// writes.
std::string join(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\n";
    return text;
}

// One click is two passes: the old choice is disabled, then the new one enabled. Between them the
// group's #set line reads "none". Disabling drops the closer from "<!-- #high -->", so the comment
// now runs on to "#end -->" and swallows the block; enabling closes both marker lines again. The
// other groups' header lines must come through both passes unchanged.
TEST_F(Pass, WorkedExampleOneClickLow)
{
    const std::string head = join({"<!--", "#groups Resolution Detail", "#cat Resolution 640x480 800x600",
                                   "#cat Detail low high", "#set Resolution 800x600"});
    const std::string before =
        head
        + join({"#set Detail high", "#desc 640x480 Small window", "#endheader", "-->", "<config>",
                "<!-- #low", "<detail level='1'/>", "#end -->", "<!-- #high -->", "<detail level='3'/>",
                "<!-- #end -->", "</config>"});
    const std::string disabled = head
                                 + join({"#set Detail none", "#desc 640x480 Small window", "#endheader",
                                         "-->", "<config>", "<!-- #low", "<detail level='1'/>", "#end -->",
                                         "<!-- #high", "<detail level='3'/>", "#end -->", "</config>"});
    const std::string enabled = head
                                + join({"#set Detail low", "#desc 640x480 Small window", "#endheader", "-->",
                                        "<config>", "<!-- #low -->", "<detail level='1'/>", "<!-- #end -->",
                                        "<!-- #high", "<detail level='3'/>", "#end -->", "</config>"});
    write_file(config, before);
    DisableSetting("high", "Detail");
    EXPECT_EQ(read_file(config), disabled);
    EXPECT_EQ(read_file(temp), disabled);
    EnableSetting("low", "Detail");
    EXPECT_EQ(read_file(config), enabled);
    EXPECT_EQ(read_file(temp), enabled);
}

// The first block belongs to both choices, so disabling 800x600 closes it and enabling 640x480
// opens it again. The two passes do not restore the first text: the marker keeps its indent, but
// its closer returns at the end of the line, behind the depth element, and the end line comes back
// without its indent.
TEST_F(Pass, WorkedExampleTwoSharedIndentedBlock)
{
    const std::string before =
        join({"#set Resolution 800x600", "  <!-- #640x480 800x600 --> <depth bits='32'/>",
              "    <gamma value='1'/>", "  <!-- #end -->", "<!-- #800x600 -->", "<size w='800'/>",
              "<!-- #end -->", "<!-- #640x480", "<size w='640'/>", "#end -->"});
    const std::string disabled =
        join({"#set Resolution none", "  <!-- #640x480 800x600 <depth bits='32'/>", "    <gamma value='1'/>",
              "#end -->", "<!-- #800x600", "<size w='800'/>", "#end -->", "<!-- #640x480", "<size w='640'/>",
              "#end -->"});
    const std::string enabled =
        join({"#set Resolution 640x480", "  <!-- #640x480 800x600 <depth bits='32'/> -->",
              "    <gamma value='1'/>", "<!-- #end -->", "<!-- #800x600", "<size w='800'/>", "#end -->",
              "<!-- #640x480 -->", "<size w='640'/>", "<!-- #end -->"});
    write_file(config, before);
    DisableSetting("800x600", "Resolution");
    EXPECT_EQ(read_file(config), disabled);
    EnableSetting("640x480", "Resolution");
    EXPECT_EQ(read_file(config), enabled);
    EXPECT_EQ(read_file(temp), enabled);
}

// One pass over a small file. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores and must be unique in the table.
struct line_case {
    const char* name;
    std::string before;
    pass_mode mode;
    const char* catagory_name;
    const char* group_name;
    std::string after;
};

// GoogleTest finds this by argument lookup and prints the name for a failed case; without it the
// report would show the raw bytes of the struct.
void PrintTo(const line_case& c, std::ostream* os)
{
    *os << c.name;
}

// A marker's "#" stands first on the line or right behind "<!-- ", which may be indented; "  #low"
// and "<!--#low" are plain text. Its words count as names up to one beginning with "<": in "<!--
// #high <size w='640'/> low -->" the name high matches and low does not. The first word may be
// reserved, so "#end" never opens a block, while "#foo end" does for the name end. Once a block is
// open, other markers are rewritten with it until an end line, or to the end of the file if there
// is none.
const line_case LINE_CASES[] = {
    {"empty_and_blank_lines", "a\n\n   \n\tb \n", pass_mode::disable, "x", "G", "a\n\n\n\tb\n"},
    {"crlf_and_missing_final_line_feed", "<a/>\r\n<!-- #low -->\r\n<b/> \r\n<!-- #end -->\r\n<c/>",
     pass_mode::disable, "low", "G", "<a/>\n<!-- #low\n<b/>\n#end -->\n<c/>\n"},
    {"disabling_a_disabled_block_changes_nothing", "<!-- #low\n<a/>\n#end -->\n", pass_mode::disable, "low",
     "G", "<!-- #low\n<a/>\n#end -->\n"},
    {"enabling_an_enabled_block_changes_nothing", "<!-- #low -->\n<a/>\n<!-- #end -->\n", pass_mode::enable,
     "low", "G", "<!-- #low -->\n<a/>\n<!-- #end -->\n"},
    {"mixed_form_disabled", "<!-- #low -->\n<a/>\n#end -->\n<!-- #low\n<b/>\n<!-- #end -->\n",
     pass_mode::disable, "low", "G", "<!-- #low\n<a/>\n#end -->\n<!-- #low\n<b/>\n#end -->\n"},
    {"mixed_form_enabled", "<!-- #low -->\n<a/>\n#end -->\n<!-- #low\n<b/>\n<!-- #end -->\n",
     pass_mode::enable, "low", "G",
     "<!-- #low -->\n<a/>\n<!-- #end -->\n<!-- #low -->\n<b/>\n<!-- #end -->\n"},
    {"every_block_and_every_set_line_of_the_group",
     "#set Detail high\n#set Other high\n<!-- #high -->\n<a/>\n<!-- #end -->\n<!-- #set Detail low -->\n"
     "#high\n<b/>\n<!-- #end -->\n#set Detail\n#set\n",
     pass_mode::disable, "high", "Detail",
     "#set Detail none\n#set Other high\n<!-- #high\n<a/>\n#end -->\n#set Detail none\n<!-- "
     "#high\n<b/>\n#end -->\n"
     "#set Detail none\n#set\n"},
    {"set_line_in_a_comment_comes_out_bare", "  <!-- #set Detail high --> <x/>\n", pass_mode::enable, "low",
     "Detail", "#set Detail low\n"},
    {"closer_without_blank_disabled", "<!-- #low-->\n<a/>\n<!-- #end-->\n", pass_mode::disable, "low", "G",
     "<!-- #low\n<a/>\n#end -->\n"},
    {"closer_without_blank_enabled", "<!-- #low-->\n<a/>\n<!-- #end-->\n", pass_mode::enable, "low", "G",
     "<!-- #low -->\n<a/>\n<!-- #end -->\n"},
    {"bare_marker_disabled", "#low\n<a/>\n#end\n", pass_mode::disable, "low", "G",
     "<!-- #low\n<a/>\n#end -->\n"},
    {"bare_marker_enabled", "#low\n<a/>\n#end\n", pass_mode::enable, "low", "G",
     "<!-- #low -->\n<a/>\n<!-- #end -->\n"},
    {"hash_must_stand_first_or_behind_the_opener",
     "<!--#low\n<!--  #low\n  #low\n<!-- #low -->\n<a/>\n  #end -->\n<!--#end -->\n<b/>\n#end -->\n",
     pass_mode::disable, "low", "G",
     "<!--#low\n<!--  #low\n  #low\n<!-- #low\n<a/>\n  #end -->\n<!--#end -->\n<b/>\n#end -->\n"},
    {"prefix_stays_on_markers_only", "\t<!-- #low --> <x/>\n<a/>\n\t<!-- #end --> <y/>\n", pass_mode::disable,
     "low", "G", "\t<!-- #low <x/>\n<a/>\n#end -->\n"},
    {"unclosed_block_rewrites_later_markers_and_set_lines",
     "<!-- #low -->\n<a/>\n<!-- #other -->\n#set Detail x\n<!-- #set Other y -->\n<b/>", pass_mode::disable,
     "low", "Detail", "<!-- #low\n<a/>\n<!-- #other\n#set Detail none\n<!-- #set Other y -->\n<b/>\n"},
    {"end_line_outside_a_block_is_copied", "  <!-- #end --> \n#end -->\n", pass_mode::enable, "low", "G",
     "  <!-- #end -->\n#end -->\n"},
    {"other_marker_inside_an_open_block",
     "<!-- #low -->\n<!-- #high -->\n<a/>\n<!-- #end -->\n<!-- #end -->\n", pass_mode::disable, "low", "G",
     "<!-- #low\n<!-- #high\n<a/>\n#end -->\n<!-- #end -->\n"},
    {"reserved_name_end_matches_as_further_word", "<!-- #end -->\n<!-- #foo end -->\n<a/>\n<!-- #end -->\n",
     pass_mode::disable, "end", "G", "<!-- #end -->\n<!-- #foo end\n<a/>\n#end -->\n"},
    {"name_with_hash_matches_as_further_word", "<!-- ##hash -->\n<!-- #x #hash -->\n<a/>\n<!-- #end -->\n",
     pass_mode::disable, "#hash", "G", "<!-- ##hash -->\n<!-- #x #hash\n<a/>\n#end -->\n"},
    {"header_keywords_are_copied",
     "#groups desc\n#cat desc a\n#desc a text\n#endheader\n##desc\n<!-- #desc -->\n", pass_mode::enable,
     "desc", "G", "#groups desc\n#cat desc a\n#desc a text\n#endheader\n##desc\n<!-- #desc -->\n"},
    {"names_stop_at_a_word_that_begins_with_lt", "<!-- #high <size w='640'/> low -->\n<a/>\n<!-- #end -->\n",
     pass_mode::disable, "low", "G", "<!-- #high <size w='640'/> low -->\n<a/>\n<!-- #end -->\n"},
    {"words_before_the_lt_word_are_names", "<!-- #high <size w='640'/> low -->\n<a/>\n<!-- #end -->\n",
     pass_mode::disable, "high", "G", "<!-- #high <size w='640'/> low\n<a/>\n#end -->\n"},
    {"two_blanks_give_an_empty_word", "<!-- #a  low -->\n<a/>\n<!-- #end -->\n", pass_mode::disable, "low",
     "G", "<!-- #a  low\n<a/>\n#end -->\n"},
    {"comment_openers_that_mark_nothing", "<!DOCTYPE x>\n  <!--\n<?xml version='1.0'?>\n", pass_mode::disable,
     "TYPE", "G", "<!DOCTYPE x>\n  <!--\n<?xml version='1.0'?>\n"},
    {"empty_file_stays_empty", "", pass_mode::disable, "low", "G", ""},
};

// Pass already derives from Test, so only the parameter interface is added; TestWithParam would
// bring in Test a second time. Each case gets fresh scratch directories through the fixture.
class LineCases : public Pass, public ::testing::WithParamInterface<line_case> {};

TEST_P(LineCases, RewritesTheFile)
{
    const line_case& c = GetParam();
    expect_pass(c.before, c.mode, c.catagory_name, c.group_name, c.after);
}

// The generator replaces the default numbering, so a failing rule can be recognised and filtered
// by its name.
INSTANTIATE_TEST_SUITE_P(Cases, LineCases, ::testing::ValuesIn(LINE_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

// A line far longer than any read buffer stays one line, inside a switched
// block and outside one, and takes part in the rules as a whole.
TEST_F(Pass, LongLinesStayWhole)
{
    const std::string outside(5000, 'o');
    const std::string inside = "<data v='" + std::string(5000, 'i') + "'/>";
    // The matching name is the second word, behind more than 4000 characters, so the marker is
    // recognised only if the line is examined as a whole.
    const std::string names = "#" + std::string(4000, 'n') + " low";
    // The last line has no line feed and gains one in the first pass, which is why the second pass
    // starts from the disabled text and not from a mirror of this one.
    const std::string before =
        outside + "\n<!-- " + names + " -->\n" + inside + "\n<!-- #end -->\n" + outside;
    const std::string disabled =
        outside + "\n<!-- " + names + "\n" + inside + "\n#end -->\n" + outside + "\n";
    expect_pass(before, pass_mode::disable, "low", "G", disabled);
    expect_pass(disabled, pass_mode::enable, "low", "G",
                outside + "\n<!-- " + names + " -->\n" + inside + "\n<!-- #end -->\n" + outside + "\n");
}

// Lines longer than the read-ahead, and many lines that straddle its ends.
TEST_F(Pass, LinesAcrossAndBeyondTheReadBuffer)
{
    // The single line of over 300000 characters stands inside the block and again as the
    // unterminated last line, so both a switched and a copied line outgrow the buffer.
    std::string filler, huge = "<blob d='" + std::string(300000, 'x') + "'/>";
    // Padding by i % 97 varies the line lengths, so that buffer ends fall at many different places
    // within a line. The blanks stand before "/>" because trailing ones would be stripped and
    // change the expected text.
    for (int i = 0; filler.size() < 400000; ++i)
        filler +=
            "<a i='" + std::to_string(i) + "'" + std::string(static_cast<std::size_t>(i % 97), ' ') + "/>\n";
    expect_pass(filler + "<!-- #low -->\n" + huge + "\n<!-- #end -->\n" + filler + huge, pass_mode::disable,
                "low", "G", filler + "<!-- #low\n" + huge + "\n#end -->\n" + filler + huge + "\n");
}

// A pass in a child process: its exit status and messages.
child_result pass_in_child(const std::string& cwd, pass_mode mode)
{
    // A fatal stop ends the process that meets it, so the pass needs a child whose status and
    // messages can be compared. The child starts in cwd, which decides where relative file names
    // lead.
    return run_in_child(cwd, [mode] { Modconfig(mode, "low", "G"); });
}

// The two texts are each other's result: disabling low turns the first into the second, and
// enabling it turns the second back.
const std::string SMALL_BEFORE = "<!-- #low -->\n<a/>\n<!-- #end -->\n";
const std::string SMALL_DISABLED = "<!-- #low\n<a/>\n#end -->\n";

TEST_F(Pass, UnreadableConfigurationFileIsFatal)
{
    // A relative name shows that the message repeats the name as configured and not a resolved
    // path.
    CONFIG.config_file = const_cast<char*>("settings.xml");
    child_result r = pass_in_child(dir.path, pass_mode::disable);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Unable to read from settings.xml\n  (No such file or directory)\n");
    // Reading comes first, so a missing source must stop the pass before a temporary file is made.
    EXPECT_FALSE(file_exists(temp));
}

// A configuration file that opens but fails to read must not be copied back
// as an empty or shortened file.
TEST_F(Pass, ReadErrorIsFatalAndWritesNothingBack)
{
    // A directory in the file's place can be opened for reading on Linux, but reading its bytes
    // fails, so a successful open alone proves nothing.
    make_dirs(config);
    child_result r = pass_in_child(dir.path, pass_mode::disable);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Unable to read from " + config + "\n  (not a regular file)\n");
}

TEST_F(Pass, TemporaryFileThatCannotBeOpenedIsFatal)
{
    write_file(config, SMALL_BEFORE);
    // The subdirectory is absent both below the working directory and below the data directory, so
    // the second place tried for the temporary file fails as well.
    CONFIG.temp_file = const_cast<char*>("missing/settings.tmp");
    child_result r = pass_in_child(dir.path, pass_mode::disable);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Unable to write to missing/settings.tmp\n  (No such file or directory)\n");
    // The temporary file is written before the configuration file is replaced, so failing here
    // leaves the old text whole.
    EXPECT_EQ(read_file(config), SMALL_BEFORE);
}

// A setup that names the configuration file as the temporary file (directly
// or through a link) would empty it; the pass refuses before opening it.
TEST_F(Pass, TemporaryFileThatIsTheConfigurationFileIsFatal)
{
    write_file(config, SMALL_BEFORE);
    ASSERT_EQ(symlink(config.c_str(), temp.c_str()), 0);
    // The first round names the file itself, the second a link to it. Comparing names would catch
    // only the first, so the two must be recognised as the same file. The message has no reason
    // line, since no system call failed.
    for (const std::string& name : {config, temp}) {
        CONFIG.temp_file = const_cast<char*>(name.c_str());
        child_result r = pass_in_child(dir.path, pass_mode::disable);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, "Unable to write to " + name + "\n");
        EXPECT_EQ(read_file(config), SMALL_BEFORE);
    }
}

// Whatever stands at the temporary file's name (a planted link, a file of
// another owner's text) is replaced by a fresh file; a link is never followed.
TEST_F(Pass, TemporaryFileIsMadeAnewNeverThroughALink)
{
    write_file(config, SMALL_BEFORE);
    std::string victim = dir / "victim";
    write_file(victim, "precious\n");
    // Unlike a link to the configuration file, which is refused, a link to an unrelated file does
    // not stop the pass: the link is removed and its target keeps its text.
    ASSERT_EQ(symlink(victim.c_str(), temp.c_str()), 0);
    child_result r = pass_in_child(dir.path, pass_mode::disable);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(victim), "precious\n");
    struct stat st;
    // lstat looks at the name itself; stat would follow a surviving link and report the victim as
    // a regular file.
    ASSERT_EQ(lstat(temp.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(read_file(temp), SMALL_DISABLED);
    EXPECT_EQ(read_file(config), SMALL_DISABLED);
}

// When the temporary file's plain name cannot be written (here it is a
// directory), the text goes to the data directory and is read back from there.
TEST_F(Pass, ReadsBackTheTemporaryFileItWrote)
{
    // The name is relative so that it can be tried in two places: first the working directory,
    // where a directory blocks it, then the data directory.
    CONFIG.temp_file = const_cast<char*>("settings.tmp");
    make_dirs(dir / "settings.tmp");
    write_file(config, SMALL_BEFORE);
    child_result r = pass_in_child(dir.path, pass_mode::disable);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Had the pass read back from the first place after writing to the second, the configuration
    // file would not hold the switched text.
    EXPECT_EQ(read_file(config), SMALL_DISABLED);
    EXPECT_EQ(read_file(data / "settings.tmp"), SMALL_DISABLED);
}

// The configuration file read from the data directory is written back there.
TEST_F(Pass, DataDirectoryFileIsWrittenBackThere)
{
    CONFIG.config_file = const_cast<char*>("settings.xml");
    write_file(data / "settings.xml", SMALL_BEFORE);
    child_result r = run_in_child(dir.path, [] {
        // Set inside the child, so the test process keeps its own value. The flag says that the
        // settings came from the data directory and makes that copy the destination.
        origconfig = true;
        DisableSetting("low", "G");
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(data / "settings.xml"), SMALL_DISABLED);
    // The relative name would also fit the working directory, so a pass that ignored the flag
    // would show itself by a file here.
    EXPECT_FALSE(file_exists(dir / "settings.xml"));
}

// A destination whose directory is gone cannot have its writers' lock: that
// is reported, ends the program, and nothing is written.
TEST_F(Pass, UnwritableDestinationIsFatalAndUntouched)
{
    CONFIG.config_file = const_cast<char*>("settings.xml");
    write_file(dir / "settings.xml", SMALL_BEFORE);
    // With origconfig set, the destination is settings.xml in this absent directory. The file of
    // the same name in the working directory is readable and must still not be switched in its
    // place.
    std::snprintf(origpath, ORIGPATH_SIZE, "%s", (data / "missing").c_str());
    child_result r = run_in_child(dir.path, [] {
        origconfig = true;
        DisableSetting("low", "G");
    });
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "");
    // The lock is taken beside the destination before anything else, so the message is about the
    // lock and not about reading or writing, and no temporary file appears.
    EXPECT_EQ(r.err, "cannot lock " + (data / "missing/settings.xml.lock") + ": No such file or directory\n");
    EXPECT_EQ(read_file(dir / "settings.xml"), SMALL_BEFORE);
    EXPECT_FALSE(file_exists(temp));
}

} // namespace

namespace {

// Two games in one process, each pass given its own files: neither reads,
// writes or leaves a temporary file in the other's place, and a failure is a
// result, not the end of the process.
TEST(PassOnGivenFiles, EachGameKeepsToItsOwnFiles)
{
    temp_dir first, second, data;
    // The first argument is the path that is opened, the second the data directory, the third the
    // name used in messages and the last the temporary file.
    const settings_files a =
        files_at(first / "settings.xml", data.path, first / "settings.xml", first / "t.tmp");
    const settings_files b =
        files_at(second / "settings.xml", data.path, second / "settings.xml", second / "t.tmp");
    // The games start in opposite states and are switched in opposite directions, so a pass that
    // touched the other's file would leave a visibly wrong text.
    write_file(a.settings_path, SMALL_BEFORE);
    write_file(b.settings_path, SMALL_DISABLED);

    EXPECT_EQ(modconfig_pass(a, pass_mode::disable, "low", "G").status, switch_status::switched);
    EXPECT_EQ(modconfig_pass(b, pass_mode::enable, "low", "G").status, switch_status::switched);
    EXPECT_EQ(read_file(a.settings_path), SMALL_DISABLED);
    EXPECT_EQ(read_file(first / "t.tmp"), SMALL_DISABLED);
    EXPECT_EQ(read_file(b.settings_path), SMALL_BEFORE);
    EXPECT_EQ(read_file(second / "t.tmp"), SMALL_BEFORE);
    // Both games share this data directory, but it is only a fallback for the temporary file, so
    // nothing may appear in it while the first choice can be written.
    EXPECT_TRUE(std::filesystem::is_empty(data.path));

    // The opened path and the name for messages differ here, to show that the result reports the
    // short name.
    const settings_files missing = files_at(first / "gone.xml", data.path, "gone.xml", first / "t.tmp");
    const switch_result r = modconfig_pass(missing, pass_mode::disable, "low", "G");
    EXPECT_EQ(r.status, switch_status::failed);
    // The message ends after its first line; the system's reason travels separately as an errno
    // value, for the caller to turn into text.
    EXPECT_EQ(r.message, "Unable to read from gone.xml\n");
    EXPECT_EQ(r.file, "gone.xml");
    EXPECT_EQ(r.kind, failure_kind::read);
    EXPECT_EQ(r.reason, ENOENT);
    // The temporary file still holds the text of the earlier successful pass, so the failed one
    // stopped before replacing it.
    EXPECT_EQ(read_file(first / "t.tmp"), SMALL_DISABLED);
}

} // namespace
