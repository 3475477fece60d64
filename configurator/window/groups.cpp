// The window's body: rows of group columns with their radio buttons, and the
// two buttons that end the program.
#include "window/window.h"

#include <string>

#include "rewrite/switchchoice.h"
#include "shownfiles.h"
#include "widgets.h"

namespace {

session shown_session;
std::vector<std::unique_ptr<shown_choice>> buttons;
std::string stopped_with; // the message the window stopped with; empty while it runs
bool stopped = false;

// What a column shows as chosen: the choice of that name, or none.
struct chosen_name {
    std::string name;
    bool any = false;
};

// The setting the window shows for a group at start: its setting where that
// names one of its choices, else the choice a click would give up in the file.
chosen_name start_setting(const model_group& g, const std::string& text, bool read)
{
    const chosen_name own{g.setting, g.has_setting};
    if (!read || (g.has_setting && find_choice(shown_session.model, g.name, g.setting) != nullptr))
        return own;
    const std::string name = ShownChoice(g.name, text);
    return name.empty() ? own : chosen_name{name, true};
}

// Adds the radio buttons of one group to its column; the choice named by
// setting is bracketed and active.
void add_choices(GtkWidget* column, const model_group& g, const chosen_name& setting)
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
    for (const model_choice& c : shown_session.model.choices) {
        if (c.group != g.name)
            continue;
        const bool chosen = setting.any && c.name == setting.name;
        const std::string label = choice_label(shown_session.model, c.name, chosen);
        GtkWidget* button = gtk_radio_button_new_with_label(radio_group, label.c_str());
        radio_group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(button));
        gtk_widget_show(button);
        add_to_box(column, button);
        // Activated before the handler is connected, so showing the current
        // choice does not count as a click.
        if (chosen)
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), TRUE);
        buttons.push_back(std::make_unique<shown_choice>(shown_choice{c.group, c.name, button}));
        g_signal_connect(button, "toggled", G_CALLBACK(ClickButton), buttons.back().get());
    }
}

GtkWidget* group_column(const model_group& g, const std::string& text, bool read)
{
    GtkWidget* column = new_vbox(0);
    GtkWidget* label = gtk_label_new(g.name.c_str());
    add_to_box(column, label);
    gtk_widget_show(label);
    add_choices(column, g, start_setting(g, text, read));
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

// The rows of group columns in rows of the session's columns, then the two buttons.
void add_columns_and_buttons()
{
    std::string text;
    const bool read = read_whole_file(shown_session.files.settings_path, &text);
    // A row is closed when the counter equals the columns exactly, so a
    // value below 1 never closes one and every group stands in a single row.
    int counter = 1;
    GtkWidget* row = nullptr;
    for (const model_group& g : shown_session.model.groups) {
        if (counter == 1)
            row = new_hbox(2);
        GtkWidget* column = group_column(g, text, read);
        add_to_box(row, column);
        gtk_widget_show(column);
        if (counter == shown_session.columns) {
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
    return shown_session.files;
}

settings_model& window_model()
{
    return shown_session.model;
}

const settings_model& ShownModel()
{
    return shown_session.model;
}

const std::vector<std::unique_ptr<shown_choice>>& ShownChoices()
{
    return buttons;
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

std::string ShowMain(const session& shown)
{
    shown_session = shown;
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
    buttons.clear();
    add_columns_and_buttons();
}
