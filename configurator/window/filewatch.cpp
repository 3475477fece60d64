// Following the configuration file while the window is open: when the
// directory's monitor tells of a change to the file (or, on network and FUSE
// file systems, twice a second) the file's identity and size are looked at,
// and when they changed the header is read again: new groups, choices or descriptions rebuild the
// columns as they would be built at start, and the settings are shown.
// Nothing is ever written here. A file that cannot be read (or is no regular
// file) leaves the window as it is, until the next change.
#include <sys/stat.h>

#include <map>
#include <string>

#include "filemonitor.h"
#include "rewrite/switchchoice.h"
#include "settings/read_result.h"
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

// Shows every group's choice as the file holds it now.
void show_file_choices()
{
    std::map<std::string, std::string> settings;
    std::string text;
    if (!ReadFileSettings(shown_files(), &settings) || !read_whole_file(shown_files().settings_path, &text))
        return;
    for (group* g = &GROUPS; g != nullptr; g = g->next) {
        if (g->name == nullptr)
            continue;
        auto found = settings.find(g->name);
        const bool has_setting = found != settings.end();
        if (has_setting && (g->setting == nullptr || found->second != g->setting))
            SetGroupSetting(g, found->second.c_str());
        ShowChoice(g->name, ShownChoice(g->name, text));
    }
}

// The header's columns as shown now.
std::string shown_shape;

void follow_changes()
{
    std::string shape;
    if (!ReadHeaderShape(shown_files(), &shape))
        return;
    if (shape != shown_shape) {
        if (!ReloadConfig(shown_files()))
            return;
        shown_shape = shape;
        RebuildColumns();
    }
    show_file_choices();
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

} // namespace

void WatchConfigFile()
{
    last_seen = stamp_now();
    ReadHeaderShape(shown_files(), &shown_shape);
    const std::string& path = shown_files().settings_path;
    if (needs_polling(path) || needs_polling(resolved_path(path)) || !monitor_file(path, file_changed))
        g_timeout_add(WATCH_INTERVAL_MS, look_at_file, nullptr);
}

void FollowConfigFileSoon()
{
    g_idle_add(look_now, nullptr);
}
