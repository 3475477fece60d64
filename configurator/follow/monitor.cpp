// The followed file's directory watched with GIO's file monitor (inotify on
// Linux): an idle follower makes no system calls on the file at all.
#include "monitor.h"

#include "safefile/safefile.h"

namespace {

// Whether a text GIO made (freed here) is the one wanted.
bool is_text(char* made, const std::string& wanted)
{
    const bool same = made != nullptr && wanted == made;
    g_free(made);
    return same;
}

bool names(GFile* file, const std::string& name)
{
    return file != nullptr && is_text(g_file_get_basename(file), name);
}

bool is_path(GFile* file, const std::string& path)
{
    return file != nullptr && is_text(g_file_get_path(file), path);
}

// Of the file, or of the directory itself (moved away or removed, which
// takes the file along).
void on_event(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent, gpointer data)
{
    const file_watch& watch = *static_cast<const file_watch*>(data);
    if (names(file, watch.name) || names(other, watch.name) || is_path(file, watch.directory))
        watch.heard(*watch.follower);
}

bool watch_directory_for(file_follower& f, const std::string& path, void (*heard)(file_follower& f))
{
    GFile* dir = g_file_new_for_path(directory_of(path).c_str());
    GFileMonitor* monitor = g_file_monitor_directory(dir, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
    g_object_unref(dir);
    if (monitor == nullptr)
        return false;
    f.watches.push_back(
        std::make_unique<file_watch>(file_watch{monitor, base_of(path), directory_of(path), &f, heard}));
    g_signal_connect(monitor, "changed", G_CALLBACK(on_event), f.watches.back().get());
    return true;
}

} // namespace

bool monitor_file(file_follower& f, void (*heard)(file_follower& f))
{
    const std::string target = resolved_path(f.path);
    if (!watch_directory_for(f, target, heard))
        return false;
    return target == f.path || watch_directory_for(f, f.path, heard);
}

void stop_monitors(file_follower& f)
{
    for (const auto& watch : f.watches) {
        g_signal_handlers_disconnect_by_data(watch->monitor, watch.get());
        g_file_monitor_cancel(watch->monitor);
        g_object_unref(watch->monitor);
    }
    f.watches.clear();
}
