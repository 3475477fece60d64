// The follower's timers: a burst of monitor events is looked into once, a
// polling follower looks twice a second, and a file that cannot be read is
// looked for until it is back. A look compares the stamp with the one last
// seen and calls changed when it differs.
#include "follow/follower.h"

#include "monitor.h"
#include "settings/settings_model.h"

namespace {

constexpr guint WATCH_INTERVAL_MS = 500;

// A burst of events (a write, then a rename) is looked into once, this soon.
constexpr guint SETTLE_MS = 50;

gboolean look_at_file(gpointer data)
{
    file_follower& f = *static_cast<file_follower*>(data);
    const file_stamp now = stamp_of(f.path);
    if (!same_stamp(now, f.last_seen)) {
        f.last_seen = now;
        f.changed();
    }
    return G_SOURCE_CONTINUE;
}

gboolean look_once(gpointer data)
{
    static_cast<file_follower*>(data)->settle_timer = 0;
    look_at_file(data);
    return G_SOURCE_REMOVE;
}

// A monitor heard of a change to the file.
void heard(file_follower& f)
{
    if (f.settle_timer == 0)
        f.settle_timer = g_timeout_add(SETTLE_MS, look_once, &f);
}

void poll_for_good(file_follower& f)
{
    stop_monitors(f);
    f.polling = true;
    f.poll_timer = g_timeout_add(WATCH_INTERVAL_MS, look_at_file, &f);
}

gboolean look_for_file(gpointer data)
{
    file_follower& f = *static_cast<file_follower*>(data);
    // Looked at before it is read, so that a change meanwhile is looked into again.
    const file_stamp before = stamp_of(f.path);
    if (!f.look())
        return G_SOURCE_CONTINUE;
    f.back_timer = 0;
    f.last_seen = before;
    stop_monitors(f);
    if (!f.polling && !monitor_file(f, heard))
        poll_for_good(f);
    return G_SOURCE_REMOVE;
}

} // namespace

bool follow_file(file_follower& f, const follow_faults& faults)
{
    if (faults.kernel_tells_nothing || needs_polling(f.path) || needs_polling(resolved_path(f.path))
        || !monitor_file(f, heard))
        poll_for_good(f);
    return f.polling;
}

void mark_seen(file_follower& f)
{
    f.last_seen = stamp_of(f.path);
}

void look_until_back(file_follower& f)
{
    if (f.back_timer == 0 && !f.polling)
        f.back_timer = g_timeout_add(WATCH_INTERVAL_MS, look_for_file, &f);
}

void unfollow(file_follower& f)
{
    for (guint* timer : {&f.poll_timer, &f.settle_timer, &f.back_timer}) {
        if (*timer != 0)
            g_source_remove(*timer);
        *timer = 0;
    }
    stop_monitors(f);
}

bool header_changed(file_follower& f, std::string_view text)
{
    std::string shape = header_shape(text);
    if (shape == f.shape)
        return false;
    f.shape = std::move(shape);
    return true;
}
