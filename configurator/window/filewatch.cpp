// Following the configuration file while the window is open: twice a second
// the file's identity and size are looked at, and when they changed the
// header's settings are read again and shown. Nothing is ever written here.
#include <sys/stat.h>

#include <map>
#include <string>

#include "rewrite/switchchoice.h"
#include "settings/datadir.h"
#include "settings/lines.h"
#include "settings/setupfile.h"
#include "window/window.h"

namespace {

constexpr guint WATCH_INTERVAL_MS = 500;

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
    const std::string path = origconfig ? mangle_config(CONFIG.config_file) : std::string(CONFIG.config_file);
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
    if (!ReadFileSettings(&settings) || !read_whole_file(settings_file_path(), &text))
        return;
    for (group* g = &GROUPS; g != nullptr; g = g->next) {
        if (g->name == nullptr)
            continue;
        auto found = settings.find(g->name);
        const bool has_setting = found != settings.end();
        if (has_setting && (g->setting == nullptr || found->second != g->setting))
            g->setting = NewString(found->second.c_str());
        ShowChoice(g->name, ShownChoice(g->name, text));
    }
}

gboolean look_at_file(gpointer)
{
    const file_stamp now = stamp_now();
    if (now != last_seen) {
        last_seen = now;
        show_file_choices();
    }
    return G_SOURCE_CONTINUE;
}

} // namespace

void WatchConfigFile()
{
    last_seen = stamp_now();
    g_timeout_add(WATCH_INTERVAL_MS, look_at_file, nullptr);
}
