// Following the configuration file while the window is open: when the
// directory's monitor tells of a change to the file (or, on network and FUSE
// file systems, twice a second) the file's identity and size are looked at,
// and when they changed the file is read once: new groups, choices or
// descriptions rebuild the model and the columns as they would be built at
// start, and the settings are shown. Nothing is ever written here. A file
// that cannot be read (or is no regular file) leaves the window as it is,
// and is looked for until it is back.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "filemonitor.h"
#include "rewrite/switchchoice.h"
#include "settings/read_result.h"
#include "settings/settings_model.h"
#include "shownfiles.h"
#include "window/window.h"

namespace {

constexpr guint WATCH_INTERVAL_MS = 500;

// A burst of events (a write, then a rename) is looked into once, this soon.
constexpr guint SETTLE_MS = 50;

// What tells one version of the file from another.
struct file_stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    bool operator!=(const file_stamp& o) const
    {
        return device != o.device || inode != o.inode || size != o.size
               || modified.tv_sec != o.modified.tv_sec || modified.tv_nsec != o.modified.tv_nsec;
    }
};

file_stamp last_seen;

file_stamp stamp_now()
{
    const std::string& path = shown_files().settings_path;
    struct stat st;
    file_stamp now;
    if (::stat(path.c_str(), &st) == 0) {
        now.device = st.st_dev;
        now.inode = st.st_ino;
        now.size = st.st_size;
        now.modified = st.st_mtim;
    }
    return now;
}

// The header's columns as shown now.
std::string shown_shape;

// Takes the groups' settings from the file's model where it gives them.
void take_settings(const settings_model& fresh)
{
    for (model_group& g : window_model().groups) {
        const model_group* f = find_group(fresh, g.name);
        if (f != nullptr && f->has_setting) {
            g.setting = f->setting;
            g.has_setting = true;
        }
    }
}

// Tests wait for the window instead of sleeping: where LC_FOLLOW_LOG names a
// file, the window adds "shown" to it once its columns are up, and a line for
// each look at the changed settings file, "followed" or "unreadable".
void tell_tests(const char* what)
{
    const char* log = std::getenv("LC_FOLLOW_LOG");
    if (log == nullptr)
        return;
    if (std::FILE* f = std::fopen(log, "ae")) {
        std::fprintf(f, "%s\n", what);
        std::fclose(f);
    }
}

// One read of the file: a changed header rebuilds the model and the
// columns; then every group shows its choice as the file holds it now.
void follow_changes()
{
    std::string text;
    if (!read_whole_file(shown_files().settings_path, &text)) {
        FollowConfigFileWhenBack();
        return;
    }
    const std::string shape = header_shape(text);
    if (shape != shown_shape) {
        window_model() = read_model(text);
        shown_shape = shape;
        RebuildColumns();
    } else {
        take_settings(read_model(text));
    }
    for (const model_group& g : ShownModel().groups)
        ShowChoice(g.name, ShownChoice(g.name, text));
    tell_tests("followed");
}

// Follows the file unless the window has stopped; memory that runs out
// stops it with its message.
void follow_file()
{
    if (window_stopped())
        return;
    try {
        follow_changes();
    } catch (const memory_exhausted& e) {
        stop_window(e.message);
    }
}

gboolean look_at_file(gpointer)
{
    const file_stamp now = stamp_now();
    if (now != last_seen) {
        last_seen = now;
        follow_file();
    }
    return G_SOURCE_CONTINUE;
}

guint settling = 0;

gboolean look_once(gpointer data)
{
    settling = 0;
    look_at_file(data);
    return G_SOURCE_REMOVE;
}

// The monitor heard of a change to the file.
void file_changed()
{
    if (settling == 0)
        settling = g_timeout_add(SETTLE_MS, look_once, nullptr);
}

gboolean look_now(gpointer)
{
    last_seen = stamp_now();
    follow_file();
    return G_SOURCE_REMOVE;
}

// Polling for good, where the kernel never tells of changes.
bool polling = false;

// While the file cannot be read: looking every half second until it can,
// then the monitor anew (the old one watched a directory that went).
guint waiting_for_file = 0;

gboolean look_for_file(gpointer)
{
    std::string text;
    if (!read_whole_file(shown_files().settings_path, &text))
        return G_SOURCE_CONTINUE;
    waiting_for_file = 0;
    if (!polling && !monitor_file(shown_files().settings_path, file_changed)) {
        polling = true;
        g_timeout_add(WATCH_INTERVAL_MS, look_at_file, nullptr);
    }
    last_seen = stamp_now();
    follow_file();
    return G_SOURCE_REMOVE;
}

} // namespace

void WatchConfigFile()
{
    last_seen = stamp_now();
    std::string text;
    if (read_whole_file(shown_files().settings_path, &text))
        shown_shape = header_shape(text);
    const std::string& path = shown_files().settings_path;
    polling = needs_polling(path) || needs_polling(resolved_path(path)) || !monitor_file(path, file_changed);
    if (polling)
        g_timeout_add(WATCH_INTERVAL_MS, look_at_file, nullptr);
    // The columns are up and the file is watched.
    tell_tests("shown");
}

void FollowConfigFileWhenBack()
{
    tell_tests("unreadable");
    if (waiting_for_file == 0 && !polling)
        waiting_for_file = g_timeout_add(WATCH_INTERVAL_MS, look_for_file, nullptr);
}

void FollowConfigFileSoon()
{
    g_idle_add(look_now, nullptr);
}
