// Following the configuration file while the window is open: when the
// follower tells of a change to the file the file is read once: new groups,
// choices or descriptions rebuild the model and the columns from that text
// as they would be built at start, and the settings are shown. Nothing is
// ever written here. A file that cannot be read (or is no regular file)
// leaves the window as it is, and is looked for until it is back.
#include <cstdio>
#include <string>

#include "follow/follower.h"
#include "rewrite/switchchoice.h"
#include "settings/settings_model.h"
#include "shownwindow.h"
#include "window/window.h"

namespace {

// Takes the groups' settings from the file's model where it gives them.
void take_settings(shown_window& w, const settings_model& fresh)
{
    for (model_group& g : w.shown.model.groups) {
        const model_group* f = find_group(fresh, g.name);
        if (f != nullptr && f->has_setting) {
            g.setting = f->setting;
            g.has_setting = true;
        }
    }
}

// One read of the changed file, shown; while it cannot be read, it is
// looked for until it is back.
void follow_changes(shown_window& w)
{
    if (window_ended(w))
        return;
    guarded(w, [&] {
        std::string text;
        if (!read_whole_file(w.shown.files.settings_path, &text)) {
            FollowConfigFileWhenBack(w);
            return;
        }
        show_file_text(w, text);
        tell_tests(w, "followed");
    });
}

// While the file cannot be read: true once it can, and shown.
bool look_for_file(shown_window& w)
{
    std::string text;
    if (!read_whole_file(w.shown.files.settings_path, &text))
        return false;
    guarded(w, [&] {
        show_file_text(w, text);
        tell_tests(w, "followed");
    });
    return true;
}

} // namespace

void show_file_text(shown_window& w, const std::string& text)
{
    if (header_changed(w.follower, text)) {
        w.shown.model = read_model(text);
        rebuild_columns(w, text);
        recheck_waiting_click(w);
    } else {
        take_settings(w, read_model(text));
    }
    for (const model_group& g : w.shown.model.groups)
        ShowChoice(w, g.name, ShownChoice(w, g.name, text));
}

void note_file_seen(shown_window& w)
{
    w.follower.path = w.shown.files.settings_path;
    mark_seen(w.follower);
}

// Tests wait for the window instead of sleeping: where the options name a
// follow log, the window adds "shown" to it once its columns are up, a line
// for each look at the changed settings file, "followed" or "unreadable", and
// "waiting" when a click starts waiting for another program writing it.
void tell_tests(const shown_window& w, const char* what)
{
    if (w.options.follow_log.empty())
        return;
    if (std::FILE* f = std::fopen(w.options.follow_log.c_str(), "ae")) {
        std::fprintf(f, "%s\n", what);
        std::fclose(f);
    }
}

void WatchConfigFile(shown_window& w, const std::string& text, bool read)
{
    if (read)
        header_changed(w.follower, text);
    w.follower.path = w.shown.files.settings_path;
    w.follower.changed = [&w] { follow_changes(w); };
    w.follower.look = [&w] { return look_for_file(w); };
    follow_file(w.follower, w.options.follow);
    // The columns are up and the file is watched.
    tell_tests(w, "shown");
}

void FollowConfigFileWhenBack(shown_window& w)
{
    tell_tests(w, "unreadable");
    look_until_back(w.follower);
}

void stop_following(shown_window& w)
{
    unfollow(w.follower);
}
