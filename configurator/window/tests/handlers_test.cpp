// Tests of the click handler: labels, the model's settings and the rewritten
// configuration file after switches made through the radio buttons.
#include <cstdio>
#include <string>

#include "settings/lines.h"
#include "settings/model.h"
#include "settings/setupfile.h"
#include "testing/worked_click.h"
#include "window/window.h"
#include "windowfixture.h"

namespace {

// The configuration file with the Detail group's #set line and its two blocks.
std::string config_file(const char* detail_setting, bool low_on, bool high_on)
{
    auto block = [](const char* name, const char* element, bool on) {
        return std::string("<!-- #") + name + (on ? " -->\n" : "\n") + element + "\n"
               + (on ? "<!-- #end -->\n" : "#end -->\n");
    };
    return HEADER + "#set Detail " + detail_setting + "\n" + HEADER_END
           + block("low", "<detail level='1'/>", low_on) + block("high", "<detail level='3'/>", high_on)
           + "</config>\n";
}

void example_model(const char* detail_setting)
{
    CONFIG.program_name = NewString("Demo");
    CONFIG.config_file = NewString("settings.xml");
    CONFIG.temp_file = NewString("settings.tmp");
    CONFIG.columns = 3;
    add_group("Resolution", "800x600");
    add_group("Detail", detail_setting);
    add_choice("Resolution", "640x480", "Small window");
    add_choice("Resolution", "800x600", nullptr);
    add_choice("Detail", "low", nullptr);
    add_choice("Detail", "high", nullptr);
}

void choose(const char* choice_name)
{
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(GetCatStruct(choice_name)->button), TRUE);
}

// What the window and the model show after a click: the rows, then each group's setting.
void print_state()
{
    std::printf("%s\n", window_shape().c_str());
    for (group* g = &GROUPS; g != nullptr; g = g->next) {
        if (g->name != nullptr)
            std::printf("%s=%s\n", g->name, g->setting != nullptr ? g->setting : "(unset)");
    }
}

TEST_F(MainWindow, SwitchMovesTheMarkAndRewritesTheFile)
{
    TempDir t;
    const std::string before = config_file("high", false, true);
    write_file(t / "settings.xml", before);
    ChildResult r = run_window(
        t.path, [] { example_model("high"); },
        [&] {
            choose("low");
            print_state();
            std::printf("%s", read_file(t / "settings.xml").c_str());
            choose("high");
            print_state();
        });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "info | Resolution(Small window [800x600]*) Detail([low]* high) | buttons\n"
                     "Resolution=800x600\nDetail=low\n"
                         + config_file("low", true, false)
                         + "info | Resolution(Small window [800x600]*) Detail(low [high]*) | buttons\n"
                           "Resolution=800x600\nDetail=high\n");
    EXPECT_EQ(read_file(t / "settings.xml"), before);
    EXPECT_EQ(r.err, "");
}

TEST_F(MainWindow, SwitchWithoutPreviousChoiceOnlyEnables)
{
    const char* settings[] = {nullptr, "none", "640x480"};
    for (const char* setting : settings) {
        TempDir t;
        write_file(t / "settings.xml", config_file("none", false, false));
        ChildResult r = run_window(
            t.path, [&] { example_model(setting); },
            [] {
                choose("high");
                print_state();
            });
        const std::string label = setting != nullptr ? setting : "(unset)";
        EXPECT_EQ(r.status, 0) << label;
        EXPECT_EQ(r.out, "info | Resolution(Small window [800x600]*) Detail(low [high]*) | buttons\n"
                         "Resolution=800x600\nDetail=high\n")
            << label;
        EXPECT_EQ(read_file(t / "settings.xml"), config_file("high", false, true)) << label;
    }
}

TEST_F(MainWindow, ChoiceNamesSharedByGroupsStayApart)
{
    TempDir t;
    const std::string header = "#groups Detail Texture\n#cat Detail low high\n#cat Texture low high\n#set "
                               "Detail high\n#set Texture low\n";
    write_file(t / "settings.xml", header);
    ChildResult r = run_window(
        t.path,
        [] {
            CONFIG.config_file = NewString("settings.xml");
            CONFIG.temp_file = NewString("settings.tmp");
            CONFIG.columns = 3;
            add_group("Detail", "high");
            add_group("Texture", "low");
            add_choice("Detail", "low", nullptr);
            add_choice("Detail", "high", nullptr);
            add_choice("Texture", "low", nullptr);
            add_choice("Texture", "high", nullptr);
        },
        [] {
            // The Texture group's second button: "high" of Detail comes first by name.
            GtkWidget* texture_high = GetCatStruct("low")->next->next->next->button;
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(texture_high), TRUE);
            print_state();
        });
    EXPECT_EQ(r.out,
              "info | Detail(low [high]*) Texture(low [high]*) | buttons\nDetail=high\nTexture=high\n");
    EXPECT_EQ(read_file(t / "settings.xml"),
              "#groups Detail Texture\n#cat Detail low high\n#cat Texture low high\n"
              "#set Detail high\n#set Texture high\n");
}

TEST_F(MainWindow, TheChosenButtonChangesNothing)
{
    TempDir t;
    const std::string before = config_file("high", false, true);
    write_file(t / "settings.xml", before);
    ChildResult r = run_window(
        t.path, [] { example_model("high"); },
        [] {
            catagory* high = GetCatStruct("high");
            choose("high");
            ClickButton(high->button, high);
            print_state();
        });
    EXPECT_EQ(r.out, "info | Resolution(Small window [800x600]*) Detail(low [high]*) | buttons\n"
                     "Resolution=800x600\nDetail=high\n");
    EXPECT_EQ(read_file(t / "settings.xml"), before);
    EXPECT_FALSE(file_exists(t / "settings.tmp"));
}

TEST_F(MainWindow, ShowingAChoiceWritesNothing)
{
    TempDir t;
    const std::string before = config_file("high", false, true);
    write_file(t / "settings.xml", before);
    ChildResult r = run_window(
        t.path, [] { example_model("high"); },
        [] {
            ShowChoice("Detail", GetCatStruct("low"));
            print_state();
            ShowChoice("Detail", nullptr);
            print_state();
        });
    EXPECT_EQ(r.out, "info | Resolution(Small window [800x600]*) Detail([low]* high) | buttons\n"
                     "Resolution=800x600\nDetail=high\n"
                     "info | Resolution(Small window [800x600]*) Detail(low high) | buttons\n"
                     "Resolution=800x600\nDetail=high\n");
    EXPECT_EQ(read_file(t / "settings.xml"), before);
    EXPECT_FALSE(file_exists(t / "settings.tmp"));
}

TEST_F(MainWindow, AClickTakesThePreviousChoiceFromTheFile)
{
    // The window read "high"; another program has since switched to "medium".
    auto file = [](const char* chosen) {
        std::string text =
            std::string("#groups Detail\n#cat Detail low medium high\n#set Detail ") + chosen + "\n";
        for (const char* name : {"low", "medium", "high"}) {
            const bool on = std::string(name) == chosen;
            text +=
                std::string("<!-- #") + name + (on ? " -->\n<d/>\n<!-- #end -->\n" : "\n<d/>\n#end -->\n");
        }
        return text;
    };
    TempDir t;
    write_file(t / "settings.xml", file("medium"));
    ChildResult r = run_window(
        t.path,
        [] {
            CONFIG.config_file = NewString("settings.xml");
            CONFIG.temp_file = NewString("settings.tmp");
            CONFIG.columns = 3;
            add_group("Detail", "high");
            for (const char* name : {"low", "medium", "high"})
                add_choice("Detail", name, nullptr);
        },
        [] {
            choose("low");
            print_state();
        });
    EXPECT_EQ(r.out, "info | Detail([low]* medium high) | buttons\nDetail=low\n");
    EXPECT_EQ(read_file(t / "settings.xml"), file("low"));
}

} // namespace
