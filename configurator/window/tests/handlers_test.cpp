// Tests of the click handler: labels, the model's settings and the rewritten
// configuration file after switches made through the radio buttons.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "i18n/i18n.h"
#include "testing/german.h"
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
    window_session.program_name = "Demo";
    window_session.has_program_name = true;
    set_files("settings.xml", "settings.tmp", 3);
    add_group("Resolution", "800x600");
    add_group("Detail", detail_setting);
    add_choice("Resolution", "640x480", "Small window");
    add_choice("Resolution", "800x600", nullptr);
    add_choice("Detail", "low", nullptr);
    add_choice("Detail", "high", nullptr);
}

void choose(const char* choice_name)
{
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button_of(choice_name)), TRUE);
}

// What the window and the model show after a click: the rows, then each group's setting.
void print_state()
{
    std::printf("%s\n", window_shape().c_str());
    for (const model_group& g : shown().shown.model.groups)
        std::printf("%s=%s\n", g.name.c_str(), g.has_setting ? g.setting.c_str() : "(unset)");
}

// A switch that cannot write the temporary file stops the window: the loop
// ends with the message the program then ends with, the file stays as it
// was, and no later click is taken.
TEST_F(MainWindow, AFailedSwitchStopsTheWindowWithItsMessage)
{
    temp_dir t;
    const std::string before = config_file("high", false, true);
    write_file(t / "settings.xml", before);
    child_result r = run_window(
        t.path,
        [] {
            example_model("high");
            set_files("settings.xml", "missing/settings.tmp", 3);
        },
        [&] {
            choose("low");
            choose("640x480");
            print_state();
        });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "info | Resolution(Small window* [800x600]) Detail(low* [high]) | buttons\n"
                     "Resolution=800x600\nDetail=high\n"
                     "stopped: Unable to write to missing/settings.tmp\n  (No such file or directory)\n");
    EXPECT_EQ(read_file(t / "settings.xml"), before);
}

TEST_F(MainWindow, SwitchMovesTheMarkAndRewritesTheFile)
{
    temp_dir t;
    const std::string before = config_file("high", false, true);
    write_file(t / "settings.xml", before);
    child_result r = run_window(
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

// The line under the info text ("-" when there is none) and whether the
// Detail buttons take clicks.
std::string status_line()
{
    GList* children = gtk_container_get_children(GTK_CONTAINER(main_vbox));
    GtkWidget* second = GTK_WIDGET(g_list_nth_data(children, 1));
    g_list_free(children);
    const std::string text = GTK_IS_LABEL(second) ? gtk_label_get_text(GTK_LABEL(second)) : "-";
    return text + (gtk_widget_get_sensitive(button_of("low")) ? "" : " (no clicks)");
}

// Runs the main loop until done or the time is up.
void run_until(const std::function<bool()>& done, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) {
        if (!g_main_context_iteration(nullptr, FALSE))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Holds the writers' lock of settings.xml in dir, as another program would.
struct other_writer {
    explicit other_writer(const std::string& dir)
        : fd(open((dir + "/settings.xml.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600))
    {
        EXPECT_EQ(flock(fd, LOCK_EX), 0);
    }
    ~other_writer() { close(fd); }
    int fd;
};

// Another program holding the writers' lock of settings.xml in dir until a
// file named release appears there (10 seconds at most, so that a window
// that blocked on the lock shows in the output rather than as a hang):
// started as a program, so that only its output's reader, parked in the
// kernel, runs beside the test when it forks the window's process.
struct other_program_writing {
    explicit other_program_writing(const std::string& dir) : lock(dir + "/settings.xml.lock")
    {
        start_program(
            holder, "/usr/bin/flock",
            {"flock", "-x", lock, "/bin/sh", "-c",
             "n=0; while [ ! -e release ] && [ $n -lt 500 ]; do sleep 0.02; n=$((n + 1)); done; exit 0"},
            in_dir(dir));
        // Held once a try of our own finds it taken.
        EXPECT_TRUE(wait_until([&] { return !free_now(); }, 10));
    }
    bool free_now() const
    {
        const int fd = open(lock.c_str(), O_RDONLY | O_CLOEXEC);
        const bool got = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0)
            close(fd);
        return got;
    }
    ~other_program_writing()
    {
        const child_result r = finish_child(holder, 10);
        EXPECT_EQ(r.status, 0) << r.err;
    }
    std::string lock;
    child_process holder;
};

TEST_F(MainWindow, AGroupWithoutSetLineKeepsExactlyOneChoiceLive)
{
    temp_dir t;
    auto file = [](bool low_on, bool high_on) {
        auto block = [](const char* name, const char* element, bool on) {
            return std::string("<!-- #") + name + (on ? " -->\n" : "\n") + element + "\n"
                   + (on ? "<!-- #end -->\n" : "#end -->\n");
        };
        return HEADER + HEADER_END + block("low", "<detail level='1'/>", low_on)
               + block("high", "<detail level='3'/>", high_on) + "</config>\n";
    };
    write_file(t / "settings.xml", file(false, false));
    child_result r = run_window(
        t.path, [] { example_model(nullptr); },
        [] {
            choose("high");
            print_state();
            // The window, following the file it wrote, still shows the choice.
            run_until([] { return false; }, 1.2);
            std::printf("%s\n", window_shape().c_str());
            choose("low");
            print_state();
        });
    EXPECT_EQ(r.out, "info | Resolution(Small window [800x600]*) Detail(low [high]*) | buttons\n"
                     "Resolution=800x600\nDetail=high\n"
                     "info | Resolution(Small window [800x600]*) Detail(low [high]*) | buttons\n"
                     "info | Resolution(Small window [800x600]*) Detail([low]* high) | buttons\n"
                     "Resolution=800x600\nDetail=low\n");
    EXPECT_EQ(read_file(t / "settings.xml"), file(true, false));

    // The window shows the choice a click gives up: here the one live block.
    write_file(t / "settings.xml", file(false, true));
    r = run_window(
        t.path, [] { example_model(nullptr); }, [] { std::printf("%s\n", window_shape().c_str()); });
    EXPECT_EQ(r.out, "info | Resolution(Small window [800x600]*) Detail(low [high]*) | buttons\n");
}

TEST_F(MainWindow, AClickWaitsForAnotherWriterWithoutBlockingAndExitsAfterIt)
{
    temp_dir t;
    write_file(t / "settings.xml", config_file("high", false, true));
    other_program_writing other(t.path);
    child_result r = run_window(
        t.path, [] { example_model("high"); },
        [&] {
            choose("low");
            std::printf("%s\n%s\n", window_shape().c_str(), status_line().c_str());
            // Clicks are not taken meanwhile; the exit button waits for the switch.
            choose("high");
            exit_0(nullptr, &shown());
            std::printf("%s\n", status_line().c_str());
            std::fflush(stdout);
            // The other program is done: the click is saved, then the window ends.
            write_file(t / "release", "");
            run_until([] { return shown().end != window_end::running; }, 5);
            std::printf("%s\n%s\n", window_shape().c_str(), status_line().c_str());
        });
    EXPECT_EQ(r.status, 0);
    // The click shows; the brackets stay on the choice the file holds.
    EXPECT_EQ(r.out, "info | info | Resolution(Small window [800x600]*) Detail(low* [high]) | buttons\n"
                     "Waiting for another program writing settings.xml... (no clicks)\n"
                     "Waiting for another program writing settings.xml... (no clicks)\n"
                     "info | Resolution(Small window [800x600]*) Detail([low]* high) | buttons\n"
                     "-\n"
                     "ended: quit\n");
    EXPECT_EQ(read_file(t / "settings.xml"), config_file("low", true, false));
}

// The settings file of config_file with one more group in its header, or
// with Detail's choice low renamed minimal, as another program saves it:
// a new file renamed over the old one.
std::string with_sound(const std::string& text)
{
    const std::string groups = "#groups Resolution Detail\n";
    std::string out = text;
    out.replace(out.find(groups), groups.size(), "#groups Resolution Detail Sound\n#cat Sound mono stereo\n");
    return out;
}

std::string low_renamed(std::string text)
{
    for (std::size_t at = text.find("low"); at != std::string::npos; at = text.find("low", at))
        text.replace(at, 3, "minimal");
    return text;
}

void replace_file(const std::string& dir, const std::string& text)
{
    write_file(dir + "/settings.new", text);
    std::filesystem::rename(dir + "/settings.new", dir + "/settings.xml");
}

// A click waits for another program while the header gains a group: the
// columns are rebuilt under the waiting line, which stays, and once the
// other program is done the click is carried out on the new text.
TEST_F(MainWindow, AWaitingClickOutlivesARebuildOfTheColumns)
{
    temp_dir t;
    write_file(t / "settings.xml", config_file("high", false, true));
    other_program_writing other(t.path);
    child_result r = run_window(
        t.path, [] { example_model("high"); },
        [&] {
            choose("low");
            replace_file(t.path, with_sound(config_file("high", false, true)));
            run_until([] { return window_shape().find("Sound") != std::string::npos; }, 10);
            std::printf("%s\n%s\n", window_shape().c_str(), status_line().c_str());
            write_file(t / "release", "");
            run_until([] { return status_line() == "-"; }, 10);
            std::printf("%s\n", window_shape().c_str());
        });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "info | info | Resolution(Small window [800x600]*) Detail(low [high]*) Sound(mono stereo) "
              "| buttons\n"
              "Waiting for another program writing settings.xml... (no clicks)\n"
              "info | Resolution(Small window [800x600]*) Detail([low]* high) Sound(mono stereo) "
              "| buttons\n");
    EXPECT_EQ(read_file(t / "settings.xml"), with_sound(config_file("low", true, false)));
}

// A click that meets a header the window has not followed yet is switched
// on that text, and the columns are rebuilt from it while the clicked
// button is still being toggled.
TEST_F(MainWindow, AClickOnANewHeaderRebuildsTheColumnsFromTheTextItWrote)
{
    temp_dir t;
    write_file(t / "settings.xml", config_file("high", false, true));
    child_result r = run_window(
        t.path, [] { example_model("high"); },
        [&] {
            replace_file(t.path, with_sound(config_file("high", false, true)));
            choose("low");
            std::printf("%s\n", window_shape().c_str());
            choose("high");
            std::printf("%s\n", window_shape().c_str());
        });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(
        r.out,
        "info | Resolution(Small window [800x600]*) Detail([low]* high) Sound(mono stereo) | buttons\n"
        "info | Resolution(Small window [800x600]*) Detail(low [high]*) Sound(mono stereo) | buttons\n");
    EXPECT_EQ(read_file(t / "settings.xml"), with_sound(config_file("high", false, true)));
}

// A click waits while the new header drops its choice: the click is dropped
// with a line that says so, nothing is written, and an exit asked for
// meanwhile follows.
TEST_F(MainWindow, AWaitingClickWhoseChoiceIsGoneIsDropped)
{
    temp_dir t;
    write_file(t / "settings.xml", config_file("high", false, true));
    const std::string renamed = low_renamed(config_file("high", false, true));
    other_program_writing other(t.path);
    child_result r = run_window(
        t.path, [] { example_model("high"); },
        [&] {
            choose("low");
            myexit(nullptr, &shown());
            replace_file(t.path, renamed);
            run_until([] { return shown().end != window_end::running; }, 10);
            std::printf("%s\n", window_shape().c_str());
            std::printf("%s\n", gtk_label_get_text(GTK_LABEL(shown().status.label)));
            write_file(t / "release", "");
        });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "info | info | Resolution(Small window [800x600]*) Detail(minimal [high]*) | buttons\n"
                     "Your choice low is no longer in settings.xml; nothing was saved\n"
                     "ended: readme\n");
    EXPECT_EQ(read_file(t / "settings.xml"), renamed);
}

// A message shown for a few seconds stays through a rebuild and goes at its time.
TEST_F(MainWindow, AMessageOutlivesARebuildOfTheColumns)
{
    temp_dir t;
    write_file(t / "settings.xml", config_file("high", false, true));
    // A FIFO in the lock's place: the click is refused at once, with a message.
    ASSERT_EQ(mkfifo((t / "settings.xml.lock").c_str(), 0600), 0);
    child_result r = run_window(
        t.path, [] { example_model("high"); },
        [&] {
            choose("low");
            replace_file(t.path, with_sound(config_file("high", false, true)));
            run_until([] { return window_shape().find("Sound") != std::string::npos; }, 10);
            std::printf("%s\n", status_line().c_str());
            run_until([] { return status_line() == "-"; }, 10);
            std::printf("%s\n", window_shape().c_str());
        });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "settings.xml.lock is not a lock of this file's writers (a FIFO owned by root); nothing "
                     "changed\n"
                     "info | Resolution(Small window [800x600]*) Detail(low [high]*) Sound(mono stereo) "
                     "| buttons\n");
    EXPECT_EQ(read_file(t / "settings.xml"), with_sound(config_file("high", false, true)));
}

TEST_F(MainWindow, AClickGivesUpAtTheWaitLimitAndShowsTheFile)
{
    temp_dir t;
    write_file(t / "settings.xml", config_file("high", false, true));
    other_writer other(t.path);
    const int inherited = other.fd;
    child_result r = run_window(
        t.path,
        [&] {
            close(inherited);
            example_model("high");
            // The window's 10 seconds, made shorter for the test.
            window_settings.wait_limit_seconds = 1.5;
        },
        [] {
            choose("low");
            const auto start = std::chrono::steady_clock::now();
            run_until([] { return status_line().rfind("Waiting", 0) != 0; }, 10);
            const double waited =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("%s\n%s\nwaited %s\n", window_shape().c_str(), status_line().c_str(),
                        waited >= 1.5 && waited < 3.5 ? "the limit" : "wrong");
            // The message goes after a few seconds.
            run_until([] { return status_line() == "-"; }, 8);
            std::printf("%s\n", status_line().c_str());
        });
    EXPECT_EQ(r.out, "info | info | Resolution(Small window [800x600]*) Detail(low [high]*) | buttons\n"
                     "Another program is still writing settings.xml; your choice was not saved.\n"
                     "waited the limit\n-\n");
    EXPECT_EQ(read_file(t / "settings.xml"), config_file("high", false, true));
}

// A click while the settings file's directory is briefly gone saves nothing
// and shows no choice; once the directory is back the window shows the
// file's choices again, though the file itself never changed.
TEST_F(MainWindow, AfterItsDirectoryComesBackTheWindowShowsTheFile)
{
    temp_dir t;
    const std::string game = t / "game", away = t / "away";
    make_dirs(game);
    write_file(game + "/settings.xml", config_file("high", false, true));
    child_result r = run_window(
        t.path,
        [&] {
            example_model("high");
            set_files((game + "/settings.xml").c_str(), (game + "/settings.tmp").c_str(), 3);
        },
        [&] {
            std::filesystem::rename(game, away);
            choose("low");
            std::printf("%s\n", window_shape().c_str());
            std::filesystem::rename(away, game);
            run_until([] { return window_shape().find("[high]*") != std::string::npos; }, 5);
            std::printf("%s\n", window_shape().c_str());
        });
    EXPECT_EQ(r.out, "info | info | Resolution(Small window [800x600]*) Detail(low high) | buttons\n"
                     "info | info | Resolution(Small window [800x600]*) Detail(low [high]*) | buttons\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(game + "/settings.xml"), config_file("high", false, true));
}

// Where the kernel tells nothing of changes, as on a network file system,
// the window has no monitor and looks at the file instead; it still follows
// a new file renamed over it.
TEST_F(MainWindow, APollingWindowFollowsTheFile)
{
    temp_dir t;
    write_file(t / "settings.xml", config_file("high", false, true));
    child_result r = run_window(
        t.path,
        [] {
            example_model("high");
            window_settings.follow.kernel_tells_nothing = true;
        },
        [&] {
            std::printf("polling %d, monitors %zu\n", shown().follower.polling,
                        shown().follower.watches.size());
            write_file(t / "new.xml", config_file("low", true, false));
            std::filesystem::rename(t / "new.xml", t / "settings.xml");
            run_until([] { return window_shape().find("[low]*") != std::string::npos; }, 10);
            std::printf("%s\n", window_shape().c_str());
        });
    EXPECT_EQ(r.out, "polling 1, monitors 0\n"
                     "info | Resolution(Small window [800x600]*) Detail([low]* high) | buttons\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(MainWindow, NoLockNoSwitch)
{
    temp_dir t;
    write_file(t / "settings.xml", config_file("high", false, true));
    // A link in the lock file's place is never followed.
    ASSERT_EQ(symlink("elsewhere", (t / "settings.xml.lock").c_str()), 0);
    child_result r = run_window(
        t.path, [] { example_model("high"); },
        [] {
            choose("low");
            std::printf("%s\n%s\n", window_shape().c_str(), status_line().c_str());
        });
    EXPECT_EQ(r.out,
              "info | info | Resolution(Small window [800x600]*) Detail(low [high]*) | buttons\n"
              "settings.xml.lock is not a lock of this file's writers (a symbolic link owned by root); "
              "nothing changed\n");
    EXPECT_EQ(read_file(t / "settings.xml"), config_file("high", false, true));
}

TEST_F(MainWindow, ALockNoWriterMadeIsRefusedAndTheWindowGoesOn)
{
    temp_dir t;
    write_file(t / "settings.xml", config_file("high", false, true));
    // A FIFO in the lock's place, which anyone could hold for ever.
    ASSERT_EQ(mkfifo((t / "settings.xml.lock").c_str(), 0666), 0);
    const std::string lock = t / "settings.xml.lock";
    child_result r = run_window(
        t.path, [] { example_model("high"); },
        [&] {
            choose("low");
            std::printf("%s\n%s\n", window_shape().c_str(), status_line().c_str());
            // Gone, the next click switches.
            unlink(lock.c_str());
            choose("high");
            choose("low");
            std::printf("%s\n", window_shape().c_str());
        });
    EXPECT_EQ(r.out, "info | info | Resolution(Small window [800x600]*) Detail(low [high]*) | buttons\n"
                     "settings.xml.lock is not a lock of this file's writers (a FIFO owned by root); nothing "
                     "changed\n"
                     "info | Resolution(Small window [800x600]*) Detail([low]* high) | buttons\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(t / "settings.xml"), config_file("low", true, false));
}

// The status line in German: the window's sentence with the lock's kind in it.
TEST_F(MainWindow, TheStatusLineSaysItInTheUsersLanguage)
{
    temp_dir t;
    write_file(t / "settings.xml", config_file("high", false, true));
    ASSERT_EQ(mkfifo((t / "settings.xml.lock").c_str(), 0666), 0);
    child_result r = run_window(
        t.path,
        [] {
            use_german_environment();
            use_translations(build_translations_dir());
            example_model("high");
        },
        [&] {
            choose("low");
            std::printf("%s\n", status_line().c_str());
        });
    EXPECT_EQ(r.out,
              "settings.xml.lock ist keine Sperre der Schreiber dieser Datei (ein FIFO, Eigentümer root); "
              "nichts wurde geändert\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(t / "settings.xml"), config_file("high", false, true));
}

TEST_F(MainWindow, SwitchWithoutPreviousChoiceOnlyEnables)
{
    const char* settings[] = {nullptr, "none", "640x480"};
    for (const char* setting : settings) {
        temp_dir t;
        write_file(t / "settings.xml", config_file("none", false, false));
        child_result r = run_window(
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
    temp_dir t;
    const std::string header = "#groups Detail Texture\n#cat Detail low high\n#cat Texture low high\n#set "
                               "Detail high\n#set Texture low\n";
    write_file(t / "settings.xml", header);
    child_result r = run_window(
        t.path,
        [] {
            set_files("settings.xml", "settings.tmp", 3);
            add_group("Detail", "high");
            add_group("Texture", "low");
            add_choice("Detail", "low", nullptr);
            add_choice("Detail", "high", nullptr);
            add_choice("Texture", "low", nullptr);
            add_choice("Texture", "high", nullptr);
        },
        [] {
            // The Texture group's second button: "high" of Detail comes first by name.
            GtkWidget* texture_high = shown().buttons[3].button;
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
    temp_dir t;
    const std::string before = config_file("high", false, true);
    write_file(t / "settings.xml", before);
    child_result r = run_window(
        t.path, [] { example_model("high"); },
        [] {
            GtkWidget* high = shown().buttons[3].button;
            choose("high");
            ClickButton(high, &shown());
            print_state();
        });
    EXPECT_EQ(r.out, "info | Resolution(Small window [800x600]*) Detail(low [high]*) | buttons\n"
                     "Resolution=800x600\nDetail=high\n");
    EXPECT_EQ(read_file(t / "settings.xml"), before);
    EXPECT_FALSE(file_exists(t / "settings.tmp"));
}

TEST_F(MainWindow, ShowingAChoiceWritesNothing)
{
    temp_dir t;
    const std::string before = config_file("high", false, true);
    write_file(t / "settings.xml", before);
    child_result r = run_window(
        t.path, [] { example_model("high"); },
        [] {
            ShowChoice(shown(), "Detail", "low");
            print_state();
            ShowChoice(shown(), "Detail", "");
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
    temp_dir t;
    write_file(t / "settings.xml", file("medium"));
    child_result r = run_window(
        t.path,
        [] {
            set_files("settings.xml", "settings.tmp", 3);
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
