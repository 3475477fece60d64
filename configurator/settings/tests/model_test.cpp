// Tests of the settings model as a value: what a header's lines declare, in
// header order, and the lookups.
#include "settings/settings_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The model as text: "[name=setting]" for a group and "[group/name:info]"
// for a choice, "~" where the header gave no setting or description.
std::string dump_groups(const settings_model& model)
{
    std::string out;
    for (const model_group& g : model.groups)
        out += "[" + g.name + "=" + (g.has_setting ? g.setting : "~") + "]";
    return out;
}

std::string dump_cats(const settings_model& model)
{
    std::string out;
    for (const model_choice& c : model.choices)
        out += "[" + c.group + "/" + c.name + ":" + (c.has_info ? c.info : "~") + "]";
    return out;
}

class Model : public ::testing::Test {
  protected:
    void load(const std::string& content) { model = read_model(content); }
    settings_model model;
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
    EXPECT_EQ(dump_groups(model), "[Resolution=800x600][Detail=high]");
    EXPECT_EQ(dump_cats(model), "[Resolution/640x480:Small window][Resolution/800x600:Large window]"
                                "[Detail/low:~][Detail/high:~]");
}

TEST_F(Model, LookupsAnswerByName)
{
    load(EXAMPLE_HEADER);
    EXPECT_EQ(find_group(model, "Detail"), &model.groups[1]);
    EXPECT_EQ(find_group(model, "Sound"), nullptr);
    EXPECT_EQ(find_group(model, "detail"), nullptr);
    EXPECT_EQ(find_choice(model, "Detail", "low"), &model.choices[2]);
    EXPECT_EQ(find_choice(model, "Resolution", "low"), nullptr);
    EXPECT_EQ(find_choice(model, "Detail", "medium"), nullptr);
    EXPECT_EQ(choices_of(model, "Detail"), (std::vector<std::string>{"low", "high"}));
    EXPECT_EQ(choices_of(model, "Sound"), std::vector<std::string>{});
    EXPECT_TRUE(declares(model, "Resolution", "640x480"));
    EXPECT_FALSE(declares(model, "Detail", "640x480"));

    EXPECT_EQ(description_of(model, "640x480"), "Small window");
    EXPECT_EQ(description_of(model, "low"), "low");
    EXPECT_EQ(description_of(model, "medium"), "medium");
}

// A choice of a #cat line for a group no #groups line declares is in the
// model, but no group has it.
TEST_F(Model, DeclaresNeedsTheGroupAndTheChoiceInIt)
{
    load("#cat Ghost boo\n#groups Detail\n#cat Detail low\n");
    EXPECT_FALSE(declares(model, "Ghost", "boo"));
    EXPECT_TRUE(declares(model, "Detail", "low"));
    // A group declared twice: the second declaration is not the first.
    load("#groups A B A\n");
    EXPECT_TRUE(model.groups[0].first);
    EXPECT_TRUE(model.groups[1].first);
    EXPECT_FALSE(model.groups[2].first);
}

// The header's shape changes with its #groups, #cat and #desc lines only.
TEST_F(Model, HeaderShapeFollowsTheColumnsOnly)
{
    EXPECT_EQ(header_shape(EXAMPLE_HEADER), "groups Resolution Detail\ncat Resolution 640x480 800x600\n"
                                            "cat Detail low high\ndesc 640x480 Small window\n"
                                            "desc 800x600 Large window\n");
    std::string switched = EXAMPLE_HEADER;
    switched.replace(switched.find("#set Detail high"), 16, "#set Detail low");
    EXPECT_EQ(header_shape(switched), header_shape(EXAMPLE_HEADER));
}

TEST_F(Model, AnEmptyHeaderGivesAnEmptyModel)
{
    load("<config>\n</config>\n");
    EXPECT_EQ(dump_groups(model), "");
    EXPECT_EQ(dump_cats(model), "");
    EXPECT_EQ(find_group(model, "Detail"), nullptr);
    EXPECT_EQ(description_of(model, "Detail"), "Detail");
}

struct header_case {
    const char* name;
    std::string header;
    std::string groups;
    std::string cats;
};

const header_case HEADER_CASES[] = {
    {"opener_on_the_same_line", "<!-- #groups Resolution Detail\n#endheader\n-->\n",
     "[Resolution=~][Detail=~]", ""},
    {"closer_on_the_line_is_a_word", "<!-- #groups A B -->\n<!-- #set A x -->\n", "[A=x -->][B=~][-->=~]",
     ""},
    {"set_before_groups_has_no_effect", "#set Sound on\n#groups Sound\n", "[Sound=~]", ""},
    {"two_blanks_make_an_empty_word", "#groups A  B\n#set  x\n", "[A=~][=x][B=~]", ""},
    {"duplicate_group_only_first_is_set", "#groups A A\n#set A v\n", "[A=v][A=~]", ""},
    {"shared_choice_name_desc_hits_the_first", "#cat G1 high\n#cat G2 high\n#desc high Sharp\n", "",
     "[G1/high:Sharp][G2/high:~]"},
    {"cat_without_choices_or_group", "#cat\n#cat G\n#cat G \n#cat  x\n", "", "[/x:~]"},
    {"set_and_desc_with_nothing_behind", "#groups Detail\n#cat Detail low\n#set Detail\n#desc low\n",
     "[Detail=]", "[Detail/low:]"},
    {"set_and_desc_without_a_name", "#groups Detail\n#cat Detail low\n#set\n#desc\n", "[Detail=~]",
     "[Detail/low:~]"},
    {"value_keeps_its_blanks", "#groups Detail\n#set Detail  very high \r\n", "[Detail= very high]", ""},
    {"wrong_case_empty_keyword_and_notes", "#Groups A\n# groups B\n##groups C\n<!-- ##groups D\n#groupsX E\n",
     "", ""},
    {"indented_header_lines_are_passed_over", " #groups A\n\t#groups B\n  <!-- #groups C\n", "", ""},
    {"endheader_with_closer_stops_reading", "#groups A\n#endheader -->\n#groups B\n", "[A=~]", ""},
    {"set_after_endheader_is_never_read", "#groups A\n#set A 1\n#endheader\n#set A 2\n", "[A=1]", ""},
    {"no_endheader_reads_to_the_end", "#groups A\n<config>\n#set A 2\n", "[A=2]", ""},
    {"xml_declaration_and_short_lines", "<?xml version=\"1.0\"?>\n<!--#\n<#\n<!--\n#groups A\n", "[A=~]", ""},
    {"opener_not_looked_at", "<abcd#groups A\n", "[A=~]", ""},
    {"tab_separates_nothing", "#groups A\tB\n", "[A\tB=~]", ""},
    // A word with a NUL byte is no name the model can hold: it is left out, and
    // a #set or #desc line with one, or a line whose opener holds one, is passed over.
    {"nul_words_are_left_out",
     std::string("#groups A\0B C\n#cat C G\0 x y\n#set C x\0\n#set C y\n#desc x text\n<!-\0 #groups D\n"
                 "#groups E  \0\n",
                 88),
     "[C=y][E=~]", "[C/x:text][C/y:~]"},
    // A line longer than 1023 characters is read in pieces, each a line of its own.
    {"long_line_read_in_pieces", std::string(1023, 'x') + "#groups Z\n", "[Z=~]", ""},
};

void PrintTo(const header_case& c, std::ostream* os)
{
    *os << c.name;
}

class HeaderCases : public Model, public ::testing::WithParamInterface<header_case> {};

TEST_P(HeaderCases, BuildsTheModel)
{
    const header_case& c = GetParam();
    load(c.header);
    EXPECT_EQ(dump_groups(model), c.groups);
    EXPECT_EQ(dump_cats(model), c.cats);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeaderCases, ::testing::ValuesIn(HEADER_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
