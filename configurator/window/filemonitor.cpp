// The settings file's directory watched with GIO's file monitor (inotify on
// Linux): an idle window makes no system calls on the file at all.
#include "filemonitor.h"

#include "safefile/safefile.h"

#include <gio/gio.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/vfs.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// statfs's f_type of the file systems whose changes come from elsewhere.
constexpr unsigned long REMOTE_TYPES[] = {
    0x6969,     // NFS
    0x517B,     // SMB
    0xFF534D42, // CIFS
    0xFE534D42, // SMB2
    0x65735546, // FUSE
    0x73757245, // Coda
    0x5346414F, // AFS
    0x6B414653, // kAFS
    0x01021997, // 9P
    0x00C36400, // Ceph
    0x564C,     // NCP
    0x01161970, // GFS2
    0x7461636F, // OCFS2
};

// Compares the last path component only, which is enough because each monitor covers a single
// directory. GIO passes no second file for most events, hence the null check.
bool names(GFile* file, const std::string& name)
{
    if (file == nullptr)
        return false;
    char* base = g_file_get_basename(file);
    const bool same = base != nullptr && name == base;
    g_free(base);
    return same;
}

void on_event(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent, gpointer data)
{
    // A directory monitor reports every entry, so changes to neighbours such as a lock file are
    // dropped here. In a rename of settings.tmp over settings.xml, the watched name arrives as
    // other.
    const file_watch& watch = *static_cast<const file_watch*>(data);
    if (names(file, watch.name) || names(other, watch.name))
        watch.changed(*watch.window);
}

bool watch_directory_for(shown_window& w, const std::string& path, void (*changed)(shown_window& w))
{
    GFile* dir = g_file_new_for_path(directory_of(path).c_str());
    GFileMonitor* monitor = g_file_monitor_directory(dir, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
    g_object_unref(dir);
    if (monitor == nullptr)
        return false;
    // The signal handler keeps a raw pointer to this entry, so it is held by unique_ptr: its
    // address stays the same when the vector grows.
    w.follower.watches.push_back(
        std::make_unique<file_watch>(file_watch{monitor, base_of(path), &w, changed}));
    g_signal_connect(monitor, "changed", G_CALLBACK(on_event), w.follower.watches.back().get());
    return true;
}

} // namespace

bool needs_polling(const std::string& path)
{
    struct statfs fs;
    // The directory is asked, not the file, so a missing file still gets an answer. If even that
    // fails, polling is the fallback.
    if (statfs(directory_of(path).c_str(), &fs) != 0)
        return true;
    for (unsigned long type : REMOTE_TYPES) {
        if (static_cast<unsigned long>(fs.f_type) == type)
            return true;
    }
    return false;
}

std::string resolved_path(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

bool monitor_file(shown_window& w, const std::string& path, void (*changed)(shown_window& w))
{
    const std::string target = resolved_path(path);
    // With a link a/s.xml to b/s.xml, b is watched for writes to the target and a for a replaced
    // link.
    if (!watch_directory_for(w, target, changed))
        return false;
    return target == path || watch_directory_for(w, path, changed);
}

void stop_monitors(shown_window& w)
{
    for (const auto& watch : w.follower.watches) {
        // Disconnected first, since the handler's data is the entry that clear() frees below.
        g_signal_handlers_disconnect_by_data(watch->monitor, watch.get());
        g_file_monitor_cancel(watch->monitor);
        g_object_unref(watch->monitor);
    }
    w.follower.watches.clear();
}
