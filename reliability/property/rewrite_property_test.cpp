// Properties of the config file rewriter on random configuration files made
// of the forms it reads and writes: each pass switches exactly the blocks of
// its catagory and the group's #set lines, and switching away and back again
// gives back the file in the rewriter's normal form.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "config_model.h"
#include "rewrite/rewrite.h"
#include "settings/settings_files.h"
#include "testing/testsupport.h"

namespace {

constexpr unsigned trials = 150;

// A configuration file and its temporary file in a scratch directory, named
// by absolute paths so that the passes need no particular current directory.
struct rewrite_sandbox {
    temp_dir dir;
    std::string config_path = dir / "settings.xml";
    std::string temp_path = dir / "settings.tmp";

    settings_files files = files_at(config_path, dir.path, config_path, temp_path);

    explicit rewrite_sandbox(const std::string& text) { write_file(config_path, text); }

    std::string pass(pass_mode mode, const std::string& catagory, const std::string& group)
    {
        EXPECT_NE(modconfig_pass(files, mode, catagory.c_str(), group.c_str()).status, switch_status::failed);
        return read_file(config_path);
    }
};

// One trial: a random model from the seed, written in rough forms into a
// sandbox; random goes on to pick the passes.
struct trial {
    explicit trial(unsigned seed) : random(seed) {}
    std::mt19937 random;
    config_model model = random_config(random);
    std::string original = rough_text(render_lines(model), random);
    rewrite_sandbox sandbox{original};
};

std::string describe(unsigned seed, const std::string& original)
{
    return "seed " + std::to_string(seed) + ", file:\n" + original;
}

} // namespace

TEST(RewriteProperty, EachPassSwitchesOnlyTheCatagorysBlocksAndTheGroupsSetLines)
{
    for (unsigned seed = 0; seed < trials; seed++) {
        trial t(seed);
        SCOPED_TRACE(describe(seed, t.original));
        const std::vector<model_group> groups = t.model.groups;
        for (const model_group& group : groups) {
            const std::string& catagory = group.catagories[t.random() % group.catagories.size()];
            pass_mode mode = t.random() % 2 == 0 ? pass_mode::disable : pass_mode::enable;
            t.model = after_pass(t.model, mode, catagory, group.name);
            ASSERT_EQ(t.sandbox.pass(mode, catagory, group.name), normal_text(render_lines(t.model)))
                << "mode " << int(mode) << ", catagory " << catagory << ", group " << group.name;
        }
    }
}

TEST(RewriteProperty, DisablingAndEnablingTheSettingGivesBackTheNormalForm)
{
    for (unsigned seed = 0; seed < trials; seed++) {
        trial t(seed);
        SCOPED_TRACE(describe(seed, t.original));
        const model_group& group = t.model.groups[t.random() % t.model.groups.size()];
        t.sandbox.pass(pass_mode::disable, group.setting, group.name);
        ASSERT_EQ(t.sandbox.pass(pass_mode::enable, group.setting, group.name),
                  normal_text(render_lines(t.model)))
            << "catagory " << group.setting << ", group " << group.name;
    }
}

TEST(RewriteProperty, SwitchingAToBAndBackGivesBackTheNormalForm)
{
    for (unsigned seed = 0; seed < trials; seed++) {
        trial t(seed);
        SCOPED_TRACE(describe(seed, t.original));
        const model_group& group = t.model.groups[t.random() % t.model.groups.size()];
        const std::string& a = group.setting;
        const std::string& b = group.catagories[t.random() % group.catagories.size()];
        t.sandbox.pass(pass_mode::disable, a, group.name);
        std::string switched = t.sandbox.pass(pass_mode::enable, b, group.name);
        ASSERT_EQ(switched,
                  normal_text(render_lines(after_pass(after_pass(t.model, pass_mode::disable, a, group.name),
                                                      pass_mode::enable, b, group.name))))
            << a << " to " << b << ", group " << group.name;
        t.sandbox.pass(pass_mode::disable, b, group.name);
        ASSERT_EQ(t.sandbox.pass(pass_mode::enable, a, group.name), normal_text(render_lines(t.model)))
            << a << " to " << b << " and back, group " << group.name;
    }
}
