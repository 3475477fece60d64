// Tests of the setup.config reader: the values it keeps, every diagnostic and
// the fatal stops, each run in a child process since CONFIG is filled once.
#include "settings/setupfile.h"
#include "configurator/wrappers.h"
#include "settings/datadir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "testing/process.h"
#include "testing/testsupport.h"

namespace {

// Loads the setup file in dir (data directory: data_dir) and prints CONFIG.
child_result load_in(const std::string& dir, const std::string& data_dir = "/nonexistent")
{
    // The lambda runs in the child with dir as its working directory, so what it stores in
    // origpath and CONFIG is gone before the next load. Its result carries the exit status,
    // standard output and standard error that the tests compare.
    return run_in_child(dir, [&] {
        // This must come before LoadMainConfig, which falls back to the directory in origpath when
        // the working directory has no setup file. The default, /nonexistent, leaves nothing to
        // fall back to, so a test sees only its own file.
        std::strcpy(origpath, data_dir.c_str());
        LoadMainConfig();
        // Reached only when LoadMainConfig returns: a fatal stop ends the child first, which is
        // why the fatal tests expect empty output. The brackets make stray blanks visible, as in [
        // spaced.xml].
        std::printf("[%s][%s][%s][%d]\n", CONFIG.program_name, CONFIG.config_file, CONFIG.temp_file,
                    static_cast<int>(CONFIG.columns));
    });
}

// One row of the table: the text of a setup file and the exact output that loading it must give.
struct setup_case {
    const char* name;
    std::string file;
    std::string config; // what CONFIG holds, as load_in prints it
    // The whole of standard error, in order; an empty string means that the load must be silent.
    std::string err;
};

// These messages follow those about single lines, in this order. A row that sets some of the three
// values must spell out the remaining messages itself. The constant has to stay above SETUP_CASES,
// whose initializer copies it.
const std::string DEFAULTS_ERR = "Unable to find name of program. Using default (Application)\n"
                                 "Unable to find name of temporary file. Using default (config.temp)\n"
                                 "Unable to find number of columns. Using default (3)\n";

// The first accepted value wins, and the duplicate check comes before the value is looked at:
// program_name without a value after program_name Demo is a duplicate, not a missing parameter. A
// rejected value leaves the setting open, so columns 0 followed by 5 gives 5, while 0 followed by
// abc gives two messages and the default 3. A negative number is stored, yet a later line still
// replaces it silently: -2 then 5 gives 5. Unknown lines are echoed as first word, blank and rest,
// hence the blank after verbose.
const setup_case SETUP_CASES[] = {
    {"complete",
     "program_name Space Game Settings\nconfig_file settings.xml\ntemp_file settings.tmp\ncolumns 2\n",
     "[Space Game Settings][settings.xml][settings.tmp][2]\n", ""},
    {"only_config_file", "config_file settings.xml\n", "[Application][settings.xml][config.temp][3]\n",
     DEFAULTS_ERR},
    {"empty_then_value", "program_name\nprogram_name Demo\nconfig_file c\ntemp_file t\ncolumns 1\n",
     "[Demo][c][t][1]\n", "Missing parameter for program_name\n"},
    {"duplicates",
     "program_name Demo\nprogram_name\nconfig_file c\nconfig_file d\ntemp_file t\ntemp_file u\ncolumns "
     "1\ncolumns 2\n",
     "[Demo][c][t][1]\n",
     "Duplicate program_name in config file\nDuplicate config_file in config file\n"
     "Duplicate temp_file in config file\nDuplicate columns in config file\n"},
    {"missing_values", "config_file\ntemp_file\ncolumns\nconfig_file c\n",
     "[Application][c][config.temp][3]\n",
     "Missing parameter for config_file\nMissing parameter for temp_file in config file\n"
     "Missing parameter for columns in config file\n"
         + DEFAULTS_ERR},
    {"columns_zero_and_text", "config_file c\nprogram_name p\ntemp_file t\ncolumns 0\ncolumns abc\n",
     "[p][c][t][3]\n",
     "Invalid parameter for column in config file\nInvalid parameter for column in config file\n"
     "Unable to find number of columns. Using default (3)\n"},
    {"columns_zero_then_number", "config_file c\nprogram_name p\ntemp_file t\ncolumns 0\ncolumns 5\n",
     "[p][c][t][5]\n", "Invalid parameter for column in config file\n"},
    {"columns_prefix_number", "config_file c\nprogram_name p\ntemp_file t\ncolumns 4abc\n", "[p][c][t][4]\n",
     ""},
    {"columns_negative_kept", "config_file c\nprogram_name p\ntemp_file t\ncolumns -2\n", "[p][c][t][-2]\n",
     ""},
    {"columns_negative_replaced", "config_file c\nprogram_name p\ntemp_file t\ncolumns -2\ncolumns 5\n",
     "[p][c][t][5]\n", ""},
    {"unknown_lines",
     "config_file c\nprogram_name p\ntemp_file t\ncolumns 1\nColumns 3\nverbose\n indented\n",
     "[p][c][t][1]\n",
     "Unknown line in config file: Columns 3\nUnknown line in config file: verbose \n"
     "Unknown line in config file:  indented\n"},
    {"comments_blank_lines_and_crlf",
     "# a comment\r\n\r\n   \r\nconfig_file c \r\nprogram_name p q\r\ntemp_file t\r\ncolumns 2\r\n #x y\n",
     "[p q][c][t][2]\n", "Unknown line in config file:  #x y\n"},
    {"two_blanks_keep_one", "config_file  spaced.xml\nprogram_name p\ntemp_file t\ncolumns 1\n",
     "[p][ spaced.xml][t][1]\n", ""},
    // The temporary file is a plain name in the per-user or the data
    // directory: a path, "." and ".." store nothing, so a later line or the
    // default applies.
    {"temp_file_path_then_plain_name",
     "config_file c\nprogram_name p\ntemp_file /home/lc-bob/.profile\ntemp_file ../../x\ntemp_file "
     "sub/t\ntemp_file .\ntemp_file ..\ntemp_file t/\ntemp_file .t..\ncolumns 1\n",
     "[p][c][.t..][1]\n",
     "Invalid parameter for temp_file in config file\nInvalid parameter for temp_file in config file\n"
     "Invalid parameter for temp_file in config file\nInvalid parameter for temp_file in config file\n"
     "Invalid parameter for temp_file in config file\nInvalid parameter for temp_file in config file\n"},
    {"temp_file_only_paths", "config_file c\nprogram_name p\ntemp_file ~/t\ncolumns 1\n",
     "[p][c][config.temp][1]\n",
     "Invalid parameter for temp_file in config file\n"
     "Unable to find name of temporary file. Using default (config.temp)\n"},
    {"temp_file_valid_then_path_is_duplicate",
     "config_file c\nprogram_name p\ntemp_file t\ntemp_file /x\ncolumns 1\n", "[p][c][t][1]\n",
     "Duplicate temp_file in config file\n"},
    {"config_file_keeps_paths", "config_file ../c.xml\nprogram_name p\ntemp_file t\ncolumns 1\n",
     "[p][../c.xml][t][1]\n", ""},
    {"tab_is_no_separator", "config_file\tc\nconfig_file c\nprogram_name p\ntemp_file t\ncolumns 1\n",
     "[p][c][t][1]\n", "Unknown line in config file: config_file\tc \n"},
};

class SetupFileCases : public ::testing::TestWithParam<setup_case> {};

// Every row must end with status 0, since none of these diagnostics stops the load.
TEST_P(SetupFileCases, KeepsValuesAndReportsEveryProblem)
{
    const setup_case& c = GetParam();
    temp_dir dir;
    write_file(dir / "setup.config", c.file);
    child_result r = load_in(dir.path);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.config);
    EXPECT_EQ(r.err, c.err);
}

// The row's name becomes part of the test's name, so it must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SetupFileCases, ::testing::ValuesIn(SETUP_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

const std::string FATAL_NO_CONFIG =
    "Fatal Error. Name of config file not found. What can I do without a config file to modify?\n"
    "To specify a config file, edit setup.config and add the following line (without the <>):\n"
    "config_file <Name of config file>\n";

// The order of the checks shows in the messages: the program name is defaulted first, then a
// missing config_file stops the load, so nothing is said about the missing columns line.
TEST(SetupFile, NoConfigFileLineIsFatalAfterTheProgramNameMessage)
{
    temp_dir dir;
    write_file(dir / "setup.config", "temp_file t\n");
    child_result r = load_in(dir.path);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Unable to find name of program. Using default (Application)\n" + FATAL_NO_CONFIG);

    // A config_file line without a value counts as none: it gets its own message and the load
    // still stops.
    write_file(dir / "setup.config", "program_name p\nconfig_file\n");
    r = load_in(dir.path);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Missing parameter for config_file\n" + FATAL_NO_CONFIG);
}

TEST(SetupFile, UnreadableEverywhereIsFatal)
{
    temp_dir dir;
    // The same empty directory serves as working and data directory, so both lookups fail.
    child_result r = load_in(dir.path, dir.path);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Unable to read from setup.config\n  (No such file or directory)\n");
    // Opening a FIFO for reading normally blocks until a writer appears, so a reader that skipped
    // the file type check would hang here. Mode 0600 keeps permissions from being the reason for
    // the refusal.
    ASSERT_EQ(mkfifo((dir / "setup.config").c_str(), 0600), 0);
    r = load_in(dir.path, dir.path);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Unable to read from setup.config\n  (not a regular file)\n");
}

TEST(SetupFile, WorkingDirectoryFirstThenDataDirectory)
{
    temp_dir here, data;
    const std::string rest = "config_file c\ntemp_file t\ncolumns 1\n";
    write_file(data / "setup.config", "program_name from-data\n" + rest);
    EXPECT_EQ(load_in(here.path, data.path).out, "[from-data][c][t][1]\n");

    // Both directories now hold a setup file, and the program name tells which one was read.
    write_file(here / "setup.config", "program_name from-here\n" + rest);
    EXPECT_EQ(load_in(here.path, data.path).out, "[from-here][c][t][1]\n");
}

TEST(SetupFile, LongLinesAreReadInPieces)
{
    temp_dir dir;
    // 1023 characters fill one read; the rest of the line is a line of its own.
    std::string name(1023 - std::strlen("program_name "), 'n');
    // The prefix has 13 characters, so name has 1010 and the first read ends exactly before
    // temp_file, with no newline between them. Were the pieces joined, the name would end in
    // "temp_file t" and the temporary file would fall back to its default with a message.
    write_file(dir / "setup.config", "program_name " + name + "temp_file t\nconfig_file c\ncolumns 1\n");
    child_result r = load_in(dir.path);
    EXPECT_EQ(r.out, "[" + name + "][c][t][1]\n");
    EXPECT_EQ(r.err, "");
}

} // namespace
