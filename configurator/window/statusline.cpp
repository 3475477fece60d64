// The status line under the info text: made when there is something to say
// and destroyed when there is not, so the window is otherwise unchanged.
#include "statusline.h"

#include "widgets.h"
#include "window/window.h"

namespace {

GtkWidget* status_label = nullptr;
guint clear_timer = 0;

gboolean clear_later(gpointer)
{
    clear_timer = 0;
    clear_status();
    return G_SOURCE_REMOVE;
}

void stop_timer()
{
    if (clear_timer != 0)
        g_source_remove(clear_timer);
    clear_timer = 0;
}

} // namespace

void show_status(const std::string& text)
{
    stop_timer();
    if (status_label == nullptr) {
        status_label = gtk_label_new(nullptr);
        gtk_box_pack_start(GTK_BOX(main_vbox), status_label, FALSE, FALSE, 0);
        // Right under the info text, the first child.
        gtk_box_reorder_child(GTK_BOX(main_vbox), status_label, 1);
        gtk_widget_show(status_label);
    }
    gtk_label_set_text(GTK_LABEL(status_label), text.c_str());
}

void show_status_for(const std::string& text, unsigned seconds)
{
    show_status(text);
    clear_timer = g_timeout_add_seconds(seconds, clear_later, nullptr);
}

void clear_status()
{
    stop_timer();
    if (status_label != nullptr)
        gtk_widget_destroy(status_label);
    status_label = nullptr;
}
