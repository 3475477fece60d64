// Tests of the main window: its widget tree, texts, signals and row layout,
// inspected in-process on a private X server.
#include <cstdio>
#include <functional>
#include <string>

#include "i18n/i18n.h"
#include "testing/german.h"
#include "window/window.h"
#include "windowfixture.h"

namespace {

// The info label's text, newlines included, as WidgetTreeTextsAndSignals expects it. The dump
// holds the label's text unescaped, so a changed line break here fails that test too.
const char INFO[] = "Lumencrest requires the latest drivers for your video card.\n"
                    "If you run into problems please upgrade your video drivers.\n\n"
                    "To adjust volume levels in-game, use F9/F10 for sound and F11/F12 for music.";

// Sets what the window needs besides groups and choices: the name that goes into the title and the
// number of group columns in a row.
void set_config(const char* program_name, int columns)
{
    window_session.program_name = program_name;
    window_session.has_program_name = true;
    set_files("settings.xml", "settings.tmp", columns);
}

// Prints the window's shape from inside its main loop; returns what was printed.
std::string shape_of(const std::function<void()>& build_model)
{
    // The directory starts empty, so no settings.xml stands behind the model and the shape comes
    // from what build_model adds.
    temp_dir t;
    child_result r = run_window(t.path, build_model, [] { std::printf("%s\n", window_shape().c_str()); });
    // A failed check here does not end the helper, so the caller still compares whatever was
    // printed, with the trailing newline that printf adds.
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

// Adds G1 to Gcount with no setting and no choices, so that each one shows in the shape as its
// bare name and only the row breaks differ between cases.
void groups_without_choices(int count)
{
    for (int i = 1; i <= count; ++i)
        add_group(("G" + std::to_string(i)).c_str(), nullptr);
}

TEST_F(MainWindow, WidgetTreeTextsAndSignals)
{
    temp_dir t;
    child_result r = run_window(
        t.path,
        [] {
            set_config("Demo", 3);
            add_group("Resolution", "800x600");
            add_group("Detail", "high");
            add_choice("Resolution", "640x480", "Small window");
            add_choice("Resolution", "800x600", "Large window");
            add_choice("Detail", "low", nullptr);
            add_choice("Detail", "high", nullptr);
        },
        [] { std::printf("%s", describe_tree().c_str()); });
    EXPECT_EQ(r.status, 0);
    // The two Resolution buttons show their label texts while the handler still gets the choice
    // names (640x480, 800x600); the Detail choices have no label and show their names. The
    // brackets and the active state both mark the group's setting. Radio buttons of one group
    // share a number, so a choice in Detail leaves Resolution alone.
    EXPECT_EQ(r.out, std::string("window \"Program Configuration - Demo - Version 0.5.0\" 600x400 border 0"
                                 " destroy:exit_0 delete-event:window_closed\n"
                                 "  vbox spacing 1 border 1\n"
                                 "    label \"")
                         + INFO
                         + "\"\n"
                           "    hbox spacing 2 border 0\n"
                           "      vbox spacing 0 border 0\n"
                           "        label \"Resolution\"\n"
                           "        radio \"Small window\" group 1 toggled:ClickButton(640x480)\n"
                           "        radio \"[Large window]\" group 1 active toggled:ClickButton(800x600)\n"
                           "      vbox spacing 0 border 0\n"
                           "        label \"Detail\"\n"
                           "        radio \"low\" group 2 toggled:ClickButton(low)\n"
                           "        radio \"[high]\" group 2 active toggled:ClickButton(high)\n"
                           "    vbox spacing 2 border 0\n"
                           "      button \"Save Settings And View Readme\" clicked:myexit\n"
                           "      button \"Save Settings and Exit\" clicked:exit_0\n");
    // GTK writes its warnings to stderr, so an empty one also shows that building the tree raised
    // none.
    EXPECT_EQ(r.err, "");
}

// The window's own texts in German; the game's names and descriptions as the
// file gives them.
TEST_F(MainWindow, TextsInTheUsersLanguage)
{
    temp_dir t;
    child_result r = run_window(
        t.path,
        [] {
            use_german_environment();
            use_translations(build_translations_dir());
            set_config("Demo", 3);
            add_group("Detail", "high");
            add_choice("Detail", "low", "Low detail");
            add_choice("Detail", "high", nullptr);
        },
        [] { std::printf("%s", describe_tree().c_str()); });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "window \"Programmeinstellungen - Demo - Version 0.5.0\" 600x400 border 0"
                     " destroy:exit_0 delete-event:window_closed\n"
                     "  vbox spacing 1 border 1\n"
                     "    label \"Lumencrest braucht die neuesten Treiber für Ihre Grafikkarte.\n"
                     "Wenn Probleme auftreten, aktualisieren Sie bitte Ihre Grafiktreiber.\n\n"
                     "Im Spiel stellen F9/F10 die Lautstärke der Geräusche und F11/F12 die der Musik ein.\"\n"
                     "    hbox spacing 2 border 0\n"
                     "      vbox spacing 0 border 0\n"
                     "        label \"Detail\"\n"
                     "        radio \"Low detail\" group 1 toggled:ClickButton(low)\n"
                     "        radio \"[high]\" group 1 active toggled:ClickButton(high)\n"
                     "    vbox spacing 2 border 0\n"
                     "      button \"Einstellungen speichern und Liesmich anzeigen\" clicked:myexit\n"
                     "      button \"Einstellungen speichern und beenden\" clicked:exit_0\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(MainWindow, GroupsStandInRowsOfColumns)
{
    // Seven groups in three columns fill rows of 3, 3 and 1, while six end with a full row and no
    // empty one after it. A negative column count puts all groups in one row, and without groups
    // there is no row at all.
    struct {
        int groups;
        int columns;
        const char* shape;
    } cases[] = {
        {7, 3, "info | G1 G2 G3 | G4 G5 G6 | G7 | buttons"},
        {6, 3, "info | G1 G2 G3 | G4 G5 G6 | buttons"},
        {3, 1, "info | G1 | G2 | G3 | buttons"},
        {4, -2, "info | G1 G2 G3 G4 | buttons"},
        {2, 5, "info | G1 G2 | buttons"},
        {0, 3, "info | buttons"},
    };
    for (const auto& c : cases) {
        // The window runs in a process of its own, so groups added for one case do not add up in
        // the next.
        const std::string shape = shape_of([&] {
            set_config("Demo", c.columns);
            groups_without_choices(c.groups);
        });
        EXPECT_EQ(shape, std::string(c.shape) + "\n") << c.groups << " groups, columns " << c.columns;
    }
}

TEST_F(MainWindow, ChoicesShowUnderTheirOwnGroupOnly)
{
    // Choices are added out of group order, and "ghost" names a group that was never added, so it
    // shows nowhere. Unset has no setting and Off has "none", which matches neither of its
    // choices; both end up without a mark.
    const std::string shape = shape_of([] {
        set_config("Demo", 4);
        add_group("Sound", "surround");
        add_group("Empty", nullptr);
        add_group("Unset", nullptr);
        add_group("Off", "none");
        add_choice("Sound", "stereo", "Stereo speakers");
        add_choice("Undeclared", "ghost", nullptr);
        add_choice("Unset", "a", nullptr);
        add_choice("Sound", "surround", "Surround sound");
        add_choice("Unset", "b", nullptr);
        add_choice("Off", "on", nullptr);
        add_choice("Off", "off", nullptr);
    });
    // Without a current choice no label is bracketed and no button is active,
    // so that the first one can be clicked like any other.
    EXPECT_EQ(shape,
              "info | Sound(Stereo speakers [Surround sound]*) Empty Unset(a b) Off(on off) | buttons\n");
}

TEST_F(MainWindow, LongProgramNamesGiveTheFixedTitle)
{
    // The fixed parts of the title take 24 and 16 characters, so a name of 796 gives 836 in all,
    // the longest title still formatted; one more character brings the fixed title.
    struct {
        std::size_t length;
        bool formatted;
    } cases[] = {{796, true}, {797, false}};
    for (const auto& c : cases) {
        const std::string name(c.length, 'n');
        temp_dir t;
        child_result r = run_window(
            t.path, [&] { set_config(name.c_str(), 3); },
            [] { std::printf("%s", gtk_window_get_title(GTK_WINDOW(window))); });
        const std::string expected =
            c.formatted ? "Program Configuration - " + name + " - Version 0.5.0" : "Lumencrest Configurator";
        EXPECT_EQ(r.out, expected) << "program name of " << c.length << " characters";
    }
}

} // namespace
