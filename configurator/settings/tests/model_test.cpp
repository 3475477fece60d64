// Tests of the settings model: the lists built from a configuration file's
// header, the lookups, where the file is found and the fatal stop.
#include "settings/model.h"
#include "configurator/wrappers.h"
#include "settings/datadir.h"
#include "settings/setupfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "testing/process.h"
#include "testing/testsupport.h"

namespace {

// Both lists as text, every node from the global one on: "name=setting" for a
// group and "group/name:info" for a choice, "~" for a null string.
std::string text_or_null(const char* s)
{
    return s != nullptr ? s : "~";
}

std::string dump_groups()
{
    std::string out;
    for (const group* g = &GROUPS; g != nullptr; g = g->next)
        out += "[" + text_or_null(g->name) + "=" + text_or_null(g->setting) + "]";
    return out;
}

std::string dump_cats()
{
    std::string out;
    for (const catagory* c = &CATS; c != nullptr; c = c->next)
        out += "[" + text_or_null(c->group) + "/" + text_or_null(c->name) + ":" + text_or_null(c->info) + "]";
    return out;
}

// Loads the header of content with fresh lists; the file is named by its full path.
class Model : public ::testing::Test {
  protected:
    void load(const std::string& content)
    {
        GROUPS = group{};
        CATS = catagory{};
        path = dir / "settings.xml";
        write_file(path, content);
        ASSERT_TRUE(load_config(data.path, path.c_str(), &from_data_dir).ok);
    }
    temp_dir dir, data;
    std::string path;
    bool from_data_dir = true;
};

const std::string EXAMPLE_HEADER = "<!--\n"
                                   "#groups Resolution Detail\n"
                                   "#cat Resolution 640x480 800x600\n"
                                   "#cat Detail low high\n"
                                   "#set Resolution 800x600\n"
                                   "#set Detail high\n"
                                   "#desc 640x480 Small window\n"
                                   "#desc 800x600 Large window\n"
                                   "## a note, ignored\n"
                                   "#endheader\n"
                                   "-->\n"
                                   "<config>\n"
                                   "#set Detail low\n"
                                   "</config>\n";

TEST_F(Model, ReadsTheExampleHeader)
{
    load(EXAMPLE_HEADER);
    EXPECT_EQ(dump_groups(), "[Resolution=800x600][Detail=high][~=~]");
    EXPECT_EQ(dump_cats(), "[Resolution/640x480:Small window][Resolution/800x600:Large window]"
                           "[Detail/low:~][Detail/high:~][~/~:~]");
    EXPECT_FALSE(from_data_dir);

    // One #cat line makes one copy of its group word.
    const catagory* first = &CATS;
    EXPECT_EQ(first->group, first->next->group);
    EXPECT_EQ(first->next->next->group, first->next->next->next->group);
    EXPECT_NE(first->group, first->next->next->group);
    for (const catagory* c = &CATS; c != nullptr; c = c->next)
        EXPECT_EQ(c->button, nullptr);
}

TEST_F(Model, LookupsAnswerByName)
{
    load(EXAMPLE_HEADER);
    EXPECT_STREQ(GetSetting("Detail"), "high");
    EXPECT_EQ(GetSetting("Sound"), nullptr);
    EXPECT_EQ(GetGroupStruct("Detail"), GROUPS.next);
    EXPECT_EQ(GetGroupStruct("detail"), nullptr);
    EXPECT_EQ(GetCatStruct("low"), CATS.next->next);
    EXPECT_EQ(GetCatStruct("medium"), nullptr);

    EXPECT_STREQ(GetInfo("640x480"), "Small window");
    const char* no_info = "low";
    EXPECT_EQ(GetInfo(no_info), no_info);
    const char* unknown = "medium";
    EXPECT_EQ(GetInfo(unknown), unknown);

    SetGroup("Detail", "low");
    EXPECT_STREQ(GetSetting("Detail"), "low");
    SetInfo("high", "Sharp");
    EXPECT_STREQ(GetInfo("high"), "Sharp");
    SetGroup("Sound", "on");
    SetInfo("medium", "x");
    EXPECT_EQ(dump_groups(), "[Resolution=800x600][Detail=low][~=~]");
    EXPECT_EQ(dump_cats(), "[Resolution/640x480:Small window][Resolution/800x600:Large window]"
                           "[Detail/low:~][Detail/high:Sharp][~/~:~]");
}

TEST_F(Model, EmptyHeaderLeavesTheGlobalNodesAlone)
{
    load("<config>\n</config>\n");
    EXPECT_EQ(dump_groups(), "[~=~]");
    EXPECT_EQ(dump_cats(), "[~/~:~]");
    EXPECT_EQ(GetSetting("Detail"), nullptr);
    const char* name = "Detail";
    EXPECT_EQ(GetInfo(name), name);
}

struct header_case {
    const char* name;
    std::string header;
    std::string groups;
    std::string cats;
};

const header_case HEADER_CASES[] = {
    {"opener_on_the_same_line", "<!-- #groups Resolution Detail\n#endheader\n-->\n",
     "[Resolution=~][Detail=~][~=~]", "[~/~:~]"},
    {"closer_on_the_line_is_a_word", "<!-- #groups A B -->\n<!-- #set A x -->\n",
     "[A=x -->][B=~][-->=~][~=~]", "[~/~:~]"},
    {"set_before_groups_has_no_effect", "#set Sound on\n#groups Sound\n", "[Sound=~][~=~]", "[~/~:~]"},
    {"two_blanks_make_an_empty_word", "#groups A  B\n#set  x\n", "[A=~][=x][B=~][~=~]", "[~/~:~]"},
    {"duplicate_group_only_first_is_set", "#groups A A\n#set A v\n", "[A=v][A=~][~=~]", "[~/~:~]"},
    {"shared_choice_name_desc_hits_the_first", "#cat G1 high\n#cat G2 high\n#desc high Sharp\n", "[~=~]",
     "[G1/high:Sharp][G2/high:~][~/~:~]"},
    {"cat_without_choices_or_group", "#cat\n#cat G\n#cat G \n#cat  x\n", "[~=~]", "[/x:~][~/~:~]"},
    {"set_and_desc_with_nothing_behind", "#groups Detail\n#cat Detail low\n#set Detail\n#desc low\n",
     "[Detail=][~=~]", "[Detail/low:][~/~:~]"},
    {"set_and_desc_without_a_name", "#groups Detail\n#cat Detail low\n#set\n#desc\n", "[Detail=~][~=~]",
     "[Detail/low:~][~/~:~]"},
    {"value_keeps_its_blanks", "#groups Detail\n#set Detail  very high \r\n", "[Detail= very high][~=~]",
     "[~/~:~]"},
    {"wrong_case_empty_keyword_and_notes", "#Groups A\n# groups B\n##groups C\n<!-- ##groups D\n#groupsX E\n",
     "[~=~]", "[~/~:~]"},
    {"indented_header_lines_are_passed_over", " #groups A\n\t#groups B\n  <!-- #groups C\n", "[~=~]",
     "[~/~:~]"},
    {"endheader_with_closer_stops_reading", "#groups A\n#endheader -->\n#groups B\n", "[A=~][~=~]",
     "[~/~:~]"},
    {"set_after_endheader_is_never_read", "#groups A\n#set A 1\n#endheader\n#set A 2\n", "[A=1][~=~]",
     "[~/~:~]"},
    {"no_endheader_reads_to_the_end", "#groups A\n<config>\n#set A 2\n", "[A=2][~=~]", "[~/~:~]"},
    {"xml_declaration_and_short_lines", "<?xml version=\"1.0\"?>\n<!--#\n<#\n<!--\n#groups A\n", "[A=~][~=~]",
     "[~/~:~]"},
    {"opener_not_looked_at", "<abcd#groups A\n", "[A=~][~=~]", "[~/~:~]"},
    {"tab_separates_nothing", "#groups A\tB\n", "[A\tB=~][~=~]", "[~/~:~]"},
    // A word with a NUL byte is no name the model can hold: it is left out, and
    // a #set or #desc line with one, or a line whose opener holds one, is passed over.
    {"nul_words_are_left_out",
     std::string("#groups A\0B C\n#cat C G\0 x y\n#set C x\0\n#set C y\n#desc x text\n<!-\0 #groups D\n"
                 "#groups E  \0\n",
                 88),
     "[C=y][E=~][~=~]", "[C/x:text][C/y:~][~/~:~]"},
    // A line longer than 1023 characters is read in pieces, each a line of its own.
    {"long_line_read_in_pieces", std::string(1023, 'x') + "#groups Z\n", "[Z=~][~=~]", "[~/~:~]"},
};

void PrintTo(const header_case& c, std::ostream* os)
{
    *os << c.name;
}

class HeaderCases : public Model, public ::testing::WithParamInterface<header_case> {};

TEST_P(HeaderCases, BuildsTheLists)
{
    const header_case& c = GetParam();
    load(c.header);
    EXPECT_EQ(dump_groups(), c.groups);
    EXPECT_EQ(dump_cats(), c.cats);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeaderCases, ::testing::ValuesIn(HEADER_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

// Loads the file named name from directory cwd (data directory: data_dir) in a
// child, as the configurator's LoadConfig, and prints where it came from and
// the groups.
child_result load_in(const std::string& cwd, const std::string& data_dir, const char* name)
{
    return run_in_child(cwd, [&] {
        std::strcpy(origpath, data_dir.c_str());
        CONFIG.config_file = const_cast<char*>(name);
        LoadConfig();
        std::printf("%d %s\n", origconfig ? 1 : 0, dump_groups().c_str());
    });
}

TEST(ModelFile, WorkingDirectoryFirstThenDataDirectory)
{
    temp_dir here, data;
    write_file(data / "settings.xml", "#groups FromData\n");
    child_result r = load_in(here.path, data.path, "settings.xml");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "1 [FromData=~][~=~]\n");
    EXPECT_EQ(r.err, "");

    write_file(here / "settings.xml", "#groups FromHere\n");
    r = load_in(here.path, data.path, "settings.xml");
    EXPECT_EQ(r.out, "0 [FromHere=~][~=~]\n");
}

TEST(ModelFile, UnreadableEverywhereIsFatal)
{
    temp_dir here, data;
    child_result r = load_in(here.path, data.path, "settings.xml");
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Unable to read from settings.xml\n  (No such file or directory)\n");
}

// A FIFO, a device or a directory in the settings file's place is refused at
// once, even with a good copy in the data directory: reading one would hang
// or never end.
TEST(ModelFile, OnlyARegularFileIsRead)
{
    temp_dir here, data;
    write_file(data / "settings.xml", "#groups A\n");
    ASSERT_EQ(mkfifo((here / "settings.xml").c_str(), 0600), 0);
    child_result r = load_in(here.path, data.path, "settings.xml");
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Unable to read from settings.xml\n  (not a regular file)\n");
    std::remove((here / "settings.xml").c_str());
    ASSERT_EQ(symlink("/dev/zero", (here / "settings.xml").c_str()), 0);
    r = load_in(here.path, data.path, "settings.xml");
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Unable to read from settings.xml\n  (not a regular file)\n");
    r = load_in(here.path, data.path, "/dev/zero");
    EXPECT_EQ(r.err, "Unable to read from /dev/zero\n  (not a regular file)\n");
}

} // namespace
