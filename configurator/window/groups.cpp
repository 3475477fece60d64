// The window's body: rows of group columns with their radio buttons, and the
// two buttons that end the program; ShowMain, which makes the window's value
// and runs the main loop over it.
#include "window/window.h"

#include <string>

#include "i18n/i18n.h"
#include "rewrite/switchchoice.h"
#include "shownwindow.h"
#include "widgets.h"

namespace {

// What a column shows as chosen: the choice of that name, or none.
struct chosen_name {
    std::string name;
    bool any = false;
};

// The setting the window shows for a group: its setting where that names
// one of its choices, else the choice a click would give up in the file.
chosen_name start_setting(const shown_window& w, const model_group& g, const std::string& text, bool read)
{
    const chosen_name own{g.setting, g.has_setting};
    if (!read || (g.has_setting && find_choice(w.shown.model, g.name, g.setting) != nullptr))
        return own;
    const std::string name = ShownChoice(w, g.name, text);
    return name.empty() ? own : chosen_name{name, true};
}

// Adds the radio buttons of one group to its column; the choice named by
// setting is bracketed and active.
void add_choices(shown_window& w, GtkWidget* column, const model_group& g, const chosen_name& setting)
{
    // The group's first radio button is never shown: it is the active one
    // while the group has no current choice, so that every shown button,
    // the first one included, can still be clicked to choose it.
    GtkWidget* no_choice = gtk_radio_button_new(nullptr);
    g_object_ref_sink(no_choice);
    g_object_set_data(G_OBJECT(no_choice), NO_CHOICE_KEY, no_choice);
    GSList* radio_group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(no_choice));
    // The hidden button goes with the column.
    g_object_set_data_full(G_OBJECT(column), NO_CHOICE_KEY, no_choice, g_object_unref);
    for (const model_choice& c : w.shown.model.choices) {
        if (c.group != g.name)
            continue;
        const bool chosen = setting.any && c.name == setting.name;
        const std::string label = choice_label(w.shown.model, c.name, chosen);
        GtkWidget* button = gtk_radio_button_new_with_label(radio_group, label.c_str());
        radio_group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(button));
        gtk_widget_show(button);
        add_to_box(column, button);
        // Activated before the handler is connected, so showing the current
        // choice does not count as a click.
        if (chosen)
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), TRUE);
        w.buttons.push_back(shown_choice{c.group, c.name, button});
        g_signal_connect(button, "toggled", G_CALLBACK(ClickButton), &w);
    }
}

GtkWidget* group_column(shown_window& w, const model_group& g, const std::string& text, bool read)
{
    GtkWidget* column = new_vbox(0);
    GtkWidget* label = gtk_label_new(g.name.c_str());
    add_to_box(column, label);
    gtk_widget_show(label);
    add_choices(w, column, g, start_setting(w, g, text, read));
    return column;
}

void add_row(GtkWidget* row)
{
    add_to_box(main_vbox, row);
    gtk_widget_show(row);
}

void add_exit_buttons(shown_window& w)
{
    GtkWidget* box = new_vbox(2);

    GtkWidget* readme = gtk_button_new_with_label(_("Save Settings And View Readme"));
    g_signal_connect(readme, "clicked", G_CALLBACK(myexit), &w);
    gtk_widget_show(readme);
    add_to_box(box, readme);

    GtkWidget* quit = gtk_button_new_with_label(_("Save Settings and Exit"));
    g_signal_connect(quit, "clicked", G_CALLBACK(exit_0), &w);
    gtk_widget_show(quit);
    add_to_box(box, quit);

    add_to_box(main_vbox, box);
    gtk_widget_show(box);
}

// Takes every handler that was handed the window's value off w and the widgets below it.
void disconnect_all(GtkWidget* widget, shown_window& w)
{
    g_signal_handlers_disconnect_matched(widget, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &w);
    if (!GTK_IS_CONTAINER(widget))
        return;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* child = children; child != nullptr; child = child->next)
        disconnect_all(GTK_WIDGET(child->data), w);
    g_list_free(children);
}

// The value is about to go: nothing may reach it any more, not even from
// the main loop of a dialog shown afterwards.
void let_go(shown_window& w)
{
    if (w.click.retry_timer != 0)
        g_source_remove(w.click.retry_timer);
    w.click.retry_timer = 0;
    if (w.status.clear_timer != 0)
        g_source_remove(w.status.clear_timer);
    w.status.clear_timer = 0;
    stop_following(w);
    disconnect_all(window, w);
}

} // namespace

void add_columns_and_buttons(shown_window& w, const std::string& text, bool read)
{
    // A row is closed when the counter equals the columns exactly, so a
    // value below 1 never closes one and every group stands in a single row.
    int counter = 1;
    GtkWidget* row = nullptr;
    for (const model_group& g : w.shown.model.groups) {
        if (counter == 1)
            row = new_hbox(2);
        GtkWidget* column = group_column(w, g, text, read);
        add_to_box(row, column);
        gtk_widget_show(column);
        if (counter == w.shown.columns) {
            add_row(row);
            counter = 1;
        } else {
            ++counter;
        }
    }
    if (counter != 1)
        add_row(row);

    add_exit_buttons(w);
}

void end_window(shown_window& w, window_end how, const std::string& message)
{
    if (w.end != window_end::running)
        return;
    w.end = how;
    w.message = message;
    gtk_main_quit();
}

bool window_ended(const shown_window& w)
{
    return w.end != window_end::running;
}

window_result ShowMain(const session& shown, const window_options& options)
{
    shown_window w;
    w.shown = shown;
    w.options = options;
    g_signal_connect(window, "destroy", G_CALLBACK(exit_0), &w);
    g_signal_connect(window, "delete_event", G_CALLBACK(window_closed), &w);
    // One read at start: the choices a group without its own setting shows,
    // and the header's shape the follower compares with.
    note_file_seen(w);
    std::string text;
    const bool read = read_whole_file(w.shown.files.settings_path, &text);
    add_columns_and_buttons(w, text, read);
    WatchConfigFile(w, text, read);
    if (w.options.on_shown)
        w.options.on_shown(w);
    gtk_main();
    let_go(w);
    return window_result{w.end, w.message};
}

void rebuild_columns(shown_window& w, const std::string& text)
{
    // Everything below the info label goes but the status line; the
    // buttons' handlers go with them.
    GList* children = gtk_container_get_children(GTK_CONTAINER(main_vbox));
    for (GList* child = children != nullptr ? children->next : nullptr; child != nullptr;
         child = child->next) {
        if (GTK_WIDGET(child->data) != w.status.label)
            gtk_widget_destroy(GTK_WIDGET(child->data));
    }
    g_list_free(children);
    w.buttons.clear();
    add_columns_and_buttons(w, text, true);
}
