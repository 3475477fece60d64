// Following the configuration file while the window is open: when the
// directory's monitor tells of a change to the file (or, on network and FUSE
// file systems, twice a second) the file's identity and size are looked at,
// and when they changed the file is read once: new groups, choices or
// descriptions rebuild the model and the columns from that text as they
// would be built at start, and the settings are shown. Nothing is ever
// written here. A file that cannot be read (or is no regular file) leaves
// the window as it is, and is looked for until it is back.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "filemonitor.h"
#include "rewrite/switchchoice.h"
#include "settings/settings_model.h"
#include "shownwindow.h"
#include "window/window.h"

namespace {

constexpr guint WATCH_INTERVAL_MS = 500;

// A burst of events (a write, then a rename) is looked into once, this soon.
constexpr guint SETTLE_MS = 50;

bool same_stamp(const file_stamp& a, const file_stamp& b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size
           && a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

file_stamp stamp_now(const shown_window& w)
{
    struct stat st;
    file_stamp now;
    if (::stat(w.shown.files.settings_path.c_str(), &st) == 0) {
        now.device = st.st_dev;
        now.inode = st.st_ino;
        now.size = st.st_size;
        now.modified = st.st_mtim;
    }
    return now;
}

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
void follow_file(shown_window& w)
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

gboolean look_at_file(gpointer data)
{
    shown_window& w = *static_cast<shown_window*>(data);
    const file_stamp now = stamp_now(w);
    if (!same_stamp(now, w.follower.last_seen)) {
        w.follower.last_seen = now;
        follow_file(w);
    }
    return G_SOURCE_CONTINUE;
}

gboolean look_once(gpointer data)
{
    static_cast<shown_window*>(data)->follower.settle_timer = 0;
    look_at_file(data);
    return G_SOURCE_REMOVE;
}

// The monitor heard of a change to the file.
void file_changed(shown_window& w)
{
    if (w.follower.settle_timer == 0)
        w.follower.settle_timer = g_timeout_add(SETTLE_MS, look_once, &w);
}

void poll_for_good(shown_window& w)
{
    w.follower.polling = true;
    w.follower.poll_timer = g_timeout_add(WATCH_INTERVAL_MS, look_at_file, &w);
}

// While the file cannot be read: looking every half second until it can,
// then the monitor anew (the old one watched a directory that went).
gboolean look_for_file(gpointer data)
{
    shown_window& w = *static_cast<shown_window*>(data);
    // Looked at before it is read, so that a change meanwhile is looked into again.
    const file_stamp before = stamp_now(w);
    std::string text;
    if (!read_whole_file(w.shown.files.settings_path, &text))
        return G_SOURCE_CONTINUE;
    w.follower.back_timer = 0;
    w.follower.last_seen = before;
    if (!w.follower.polling && !monitor_file(w, w.shown.files.settings_path, file_changed))
        poll_for_good(w);
    guarded(w, [&] {
        show_file_text(w, text);
        tell_tests(w, "followed");
    });
    return G_SOURCE_REMOVE;
}

} // namespace

void show_file_text(shown_window& w, const std::string& text)
{
    const std::string shape = header_shape(text);
    if (shape != w.follower.shape) {
        w.shown.model = read_model(text);
        w.follower.shape = shape;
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
    w.follower.last_seen = stamp_now(w);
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
        w.follower.shape = header_shape(text);
    const std::string& path = w.shown.files.settings_path;
    if (needs_polling(path) || needs_polling(resolved_path(path)) || !monitor_file(w, path, file_changed))
        poll_for_good(w);
    // The columns are up and the file is watched.
    tell_tests(w, "shown");
}

void FollowConfigFileWhenBack(shown_window& w)
{
    tell_tests(w, "unreadable");
    if (w.follower.back_timer == 0 && !w.follower.polling)
        w.follower.back_timer = g_timeout_add(WATCH_INTERVAL_MS, look_for_file, &w);
}

void stop_following(shown_window& w)
{
    for (guint* timer : {&w.follower.poll_timer, &w.follower.settle_timer, &w.follower.back_timer}) {
        if (*timer != 0)
            g_source_remove(*timer);
        *timer = 0;
    }
    stop_monitors(w);
}
