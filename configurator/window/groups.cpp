// The window's body: rows of group columns with their radio buttons, and the
// two buttons that end the program.
#include "window/window.h"

#include <cstring>
#include <string>

#include "settings/setupfile.h"
#include "shownfiles.h"
#include "widgets.h"

namespace {

settings_files files_shown;
std::string stopped_with; // the message the window stopped with; empty while it runs
bool stopped = false;

GtkWidget* group_column(group* g)
{
    GtkWidget* column = new_vbox(0);
    GtkWidget* label = gtk_label_new(g->name);
    add_to_box(column, label);
    gtk_widget_show(label);
    AddCats(column, g->name, ShownSetting(g));
    return column;
}

void add_row(GtkWidget* row)
{
    add_to_box(main_vbox, row);
    gtk_widget_show(row);
}

void add_exit_buttons()
{
    GtkWidget* box = new_vbox(2);

    GtkWidget* readme = gtk_button_new_with_label("Save Settings And View Readme");
    g_signal_connect(readme, "clicked", G_CALLBACK(myexit), nullptr);
    gtk_widget_show(readme);
    add_to_box(box, readme);

    GtkWidget* quit = gtk_button_new_with_label("Save Settings and Exit");
    g_signal_connect(quit, "clicked", G_CALLBACK(exit_0), nullptr);
    gtk_widget_show(quit);
    add_to_box(box, quit);

    add_to_box(main_vbox, box);
    gtk_widget_show(box);
}

// The rows of group columns in rows of CONFIG.columns, then the two buttons.
void add_columns_and_buttons()
{
    // A row is closed when the counter equals CONFIG.columns exactly, so a
    // value below 1 never closes one and every group stands in a single row.
    int counter = 1;
    GtkWidget* row = nullptr;
    for (group* g = &GROUPS; g != nullptr; g = g->next) {
        if (g->name == nullptr)
            continue;
        if (counter == 1)
            row = new_hbox(2);
        GtkWidget* column = group_column(g);
        add_to_box(row, column);
        gtk_widget_show(column);
        if (counter == CONFIG.columns) {
            add_row(row);
            counter = 1;
        } else {
            ++counter;
        }
    }
    if (counter != 1)
        add_row(row);

    add_exit_buttons();
}

} // namespace

const settings_files& shown_files()
{
    return files_shown;
}

void stop_window(const std::string& text)
{
    if (stopped)
        return;
    stopped = true;
    stopped_with = text;
    gtk_main_quit();
}

bool window_stopped()
{
    return stopped;
}

std::string ShowMain(const settings_files& files)
{
    files_shown = files;
    add_columns_and_buttons();
    WatchConfigFile();
    gtk_main();
    return stopped_with;
}

void RebuildColumns()
{
    // Everything below the info label goes; the buttons' handlers go with them.
    GList* children = gtk_container_get_children(GTK_CONTAINER(main_vbox));
    for (GList* child = children != nullptr ? children->next : nullptr; child != nullptr; child = child->next)
        gtk_widget_destroy(GTK_WIDGET(child->data));
    g_list_free(children);
    add_columns_and_buttons();
}

void AddCats(GtkWidget* column, char* group_name, char* setting)
{
    // The group's first radio button is never shown: it is the active one
    // while the group has no current choice, so that every shown button,
    // the first one included, can still be clicked to choose it.
    GtkWidget* no_choice = gtk_radio_button_new(nullptr);
    g_object_ref_sink(no_choice);
    g_object_set_data(G_OBJECT(no_choice), NO_CHOICE_KEY, no_choice);
    GSList* radio_group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(no_choice));
    for (catagory* c = &CATS; c != nullptr; c = c->next) {
        if (c->name == nullptr || std::strcmp(c->group, group_name) != 0)
            continue;
        const bool chosen = setting != nullptr && std::strcmp(c->name, setting) == 0;
        const std::string label = choice_label(c->name, chosen);
        GtkWidget* button = gtk_radio_button_new_with_label(radio_group, label.c_str());
        radio_group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(button));
        gtk_widget_show(button);
        add_to_box(column, button);
        // Activated before the handler is connected, so showing the current
        // choice does not count as a click.
        if (chosen)
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), TRUE);
        g_signal_connect(button, "toggled", G_CALLBACK(ClickButton), c);
        c->button = button;
    }
}
