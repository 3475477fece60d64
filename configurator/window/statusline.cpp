// The status line under the info text: made when there is something to say
// and destroyed when there is not, so the window is otherwise unchanged.
#include "statusline.h"

#include "widgets.h"
#include "window/window.h"

namespace {

gboolean clear_later(gpointer data)
{
    status_line& line = *static_cast<status_line*>(data);
    line.clear_timer = 0;
    clear_status(line);
    return G_SOURCE_REMOVE;
}

void stop_timer(status_line& line)
{
    if (line.clear_timer != 0)
        g_source_remove(line.clear_timer);
    line.clear_timer = 0;
}

} // namespace

void show_status(status_line& line, const std::string& text)
{
    stop_timer(line);
    if (line.label == nullptr) {
        line.label = gtk_label_new(nullptr);
        gtk_box_pack_start(GTK_BOX(main_vbox), line.label, FALSE, FALSE, 0);
        // Right under the info text, the first child.
        gtk_box_reorder_child(GTK_BOX(main_vbox), line.label, 1);
        gtk_widget_show(line.label);
    }
    gtk_label_set_text(GTK_LABEL(line.label), text.c_str());
}

void show_status_for(status_line& line, const std::string& text, unsigned seconds)
{
    show_status(line, text);
    line.clear_timer = g_timeout_add_seconds(seconds, clear_later, &line);
}

void clear_status(status_line& line)
{
    stop_timer(line);
    if (line.label != nullptr)
        gtk_widget_destroy(line.label);
    line.label = nullptr;
}
