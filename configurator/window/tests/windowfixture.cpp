// Test support for the window: a private display, settings models built by
// hand, a window run in a child process, and text pictures of its widgets.
#include "windowfixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "settings/datadir.h"
#include "window/window.h"

// Runs the configurator's window in a child process and turns its live widgets into text that a
// test can compare. The model is built by hand into window_session, then run_window queues one
// idle callback and shows the window. That callback runs the test's code while running_window
// points at the shown window's value. The widgets exist only in the child, so code that looks at
// them belongs in in_main_loop and reports by printing. describe_tree and window_shape walk the
// same containers, one in full detail and the other as a single line of rows.
std::unique_ptr<x_server> MainWindow::server;

void MainWindow::SetUpTestSuite()
{
    server = std::make_unique<x_server>();
    // The 1 replaces a DISPLAY inherited from the desktop, so windows open on the suite's own
    // server. It has to be set before a child calls InitGraphics.
    setenv("DISPLAY", server->display.c_str(), 1);
    // Keeps GTK from connecting to the accessibility bus, whose warnings could mix with the output
    // of the tests.
    setenv("NO_AT_BRIDGE", "1", 1);
}

void MainWindow::TearDownTestSuite()
{
    server.reset();
}

session window_session;
window_options window_settings;

namespace {

// Set by the on_shown hook and cleared once ShowMain returns. shown() does not check for null, so
// it may be called only in between.
shown_window* running_window = nullptr;

} // namespace

shown_window& shown()
{
    return *running_window;
}

void set_files(const char* config_file, const char* temp_file, int columns)
{
    // Under their plain names in the working directory, as the configurator's
    // start makes them from the setup file.
    window_session.files = make_settings_files(origpath, config_file, temp_file, false);
    window_session.columns = columns;
}

void add_group(const char* name, const char* setting)
{
    model_group g;
    g.name = name;
    // A null setting and an empty one both store "", so this flag is what tells them apart.
    g.has_setting = setting != nullptr;
    g.setting = setting != nullptr ? setting : "";
    // Looked up before the push, or the group would find itself: adding the same name twice gives
    // true, then false.
    g.first = find_group(window_session.model, name) == nullptr;
    window_session.model.groups.push_back(g);
}

void add_choice(const char* group_name, const char* name, const char* info)
{
    window_session.model.choices.push_back({group_name, name, info != nullptr ? info : "", info != nullptr});
}

// Searches across all groups by name, so if two groups share a choice name only the earlier button
// can be reached. An unknown name gives null.
GtkWidget* button_of(const char* choice_name)
{
    for (const shown_choice& c : shown().buttons) {
        if (c.name == choice_name)
            return c.button;
    }
    return nullptr;
}

namespace {

// GLib's idle callback is a plain function pointer and cannot carry a std::function, so the test's
// code waits here for run_and_quit.
std::function<void()> main_loop_body;

gboolean run_and_quit(gpointer)
{
    main_loop_body();
    std::fflush(stdout);
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

std::string quoted(const char* text)
{
    return std::string("\"") + (text != nullptr ? text : "(null)") + "\"";
}

bool connected(GtkWidget* w, const char* signal, void* handler, void* data)
{
    // The lookup gives 0 when the widget's type has no such signal, as with "clicked" on a box,
    // and the search is then skipped. Otherwise signal, function and data must all match, so a
    // handler connected with another value counts as not connected.
    const guint id = g_signal_lookup(signal, G_OBJECT_TYPE(w));
    const auto mask =
        static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_FUNC | G_SIGNAL_MATCH_DATA);
    return id != 0 && g_signal_handler_find(w, mask, id, 0, nullptr, handler, data) != 0;
}

const shown_choice* record_of(GtkWidget* button)
{
    for (const shown_choice& c : shown().buttons) {
        if (c.button == button)
            return &c;
    }
    return nullptr;
}

// The handlers of the window's own set that are connected to w, each with the window's value.
std::string handlers_of(GtkWidget* w)
{
    std::string out;
    void* value = &shown();
    const char* signals[] = {"destroy", "delete-event", "clicked"};
    // Tries each of the three handlers on each signal, so one connected to an unexpected signal
    // shows up too. A handler connected twice is listed once.
    for (const char* s : signals) {
        if (connected(w, s, reinterpret_cast<void*>(exit_0), value))
            out += std::string(" ") + s + ":exit_0";
        if (connected(w, s, reinterpret_cast<void*>(myexit), value))
            out += std::string(" ") + s + ":myexit";
        if (connected(w, s, reinterpret_cast<void*>(window_closed), value))
            out += std::string(" ") + s + ":window_closed";
    }
    const shown_choice* c = record_of(w);
    if (c != nullptr && connected(w, "toggled", reinterpret_cast<void*>(ClickButton), value))
        out += " toggled:ClickButton(" + c->name + ")";
    return out;
}

// The text the button shows: that of the label inside it, which the click
// handler changes directly.
const char* label_of(GtkWidget* button)
{
    // Needs a button whose direct child is a label; one holding a box with an icon would fail the
    // cast.
    return gtk_label_get_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(button))));
}

std::string packing(GtkWidget* parent, GtkWidget* child)
{
    if (!GTK_IS_BOX(parent))
        return "";
    gboolean expand = FALSE, fill = FALSE;
    guint padding = 0;
    gtk_container_child_get(GTK_CONTAINER(parent), child, "expand", &expand, "fill", &fill, "padding",
                            &padding, nullptr);
    // Expanding, filling and unpadded is what add_to_box gives, so only a departure is printed,
    // such as " packed(expand 0 fill 1 padding 0)".
    if (expand && fill && padding == 0)
        return "";
    return " packed(expand " + std::to_string(expand) + " fill " + std::to_string(fill) + " padding "
           + std::to_string(padding) + ")";
}

std::string widget_line(GtkWidget* w, std::map<GSList*, int>& radio_groups)
{
    std::ostringstream line;
    // The order of these tests matters: a radio button is also a GtkButton, so it has to be
    // recognised before the plain button case.
    if (GTK_IS_WINDOW(w)) {
        int width = 0, height = 0;
        gtk_window_get_default_size(GTK_WINDOW(w), &width, &height);
        line << "window " << quoted(gtk_window_get_title(GTK_WINDOW(w))) << " " << width << "x" << height;
    } else if (GTK_IS_RADIO_BUTTON(w)) {
        GSList* members = gtk_radio_button_get_group(GTK_RADIO_BUTTON(w));
        // Buttons of one radio group share the same list head, which serves as the key. emplace
        // keeps an existing entry, so the first group met is 1, the next is 2, and a later button
        // of the first is 1 again.
        const int number = radio_groups.emplace(members, radio_groups.size() + 1).first->second;
        line << "radio " << quoted(label_of(w)) << " group " << number
             << (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w)) ? " active" : "");
    } else if (GTK_IS_BUTTON(w)) {
        line << "button " << quoted(label_of(w));
    } else if (GTK_IS_LABEL(w)) {
        line << "label " << quoted(gtk_label_get_text(GTK_LABEL(w)));
    } else if (GTK_IS_BOX(w)) {
        const bool vertical = gtk_orientable_get_orientation(GTK_ORIENTABLE(w)) == GTK_ORIENTATION_VERTICAL;
        line << (vertical ? "vbox" : "hbox") << " spacing " << gtk_box_get_spacing(GTK_BOX(w))
             << (gtk_box_get_homogeneous(GTK_BOX(w)) ? " homogeneous" : "");
    } else {
        line << G_OBJECT_TYPE_NAME(w);
    }
    if (GTK_IS_CONTAINER(w) && !GTK_IS_BUTTON(w))
        line << " border " << gtk_container_get_border_width(GTK_CONTAINER(w));
    // Reads the widget's own flag, so a visible widget inside a hidden box is not marked.
    if (!gtk_widget_get_visible(w))
        line << " hidden";
    line << handlers_of(w);
    return line.str();
}

void describe(GtkWidget* w, int depth, std::map<GSList*, int>& radio_groups, std::string& out)
{
    out += std::string(depth * 2, ' ') + widget_line(w, radio_groups);
    GtkWidget* parent = gtk_widget_get_parent(w);
    if (parent != nullptr)
        out += packing(parent, w);
    out += "\n";
    // A button's label is shown on its own line already.
    if (!GTK_IS_CONTAINER(w) || GTK_IS_BUTTON(w))
        return;
    GList* children = gtk_container_get_children(GTK_CONTAINER(w));
    for (GList* c = children; c != nullptr; c = c->next)
        describe(GTK_WIDGET(c->data), depth + 1, radio_groups, out);
    // GTK hands over the list but not the widgets in it, so only the list is freed.
    g_list_free(children);
}

std::string children_text(GtkWidget* box, const char* separator,
                          const std::function<std::string(GtkWidget*)>& each)
{
    std::string out;
    GList* children = gtk_container_get_children(GTK_CONTAINER(box));
    for (GList* c = children; c != nullptr; c = c->next)
        out += (c == children ? "" : separator) + each(GTK_WIDGET(c->data));
    g_list_free(children);
    return out;
}

std::string column_shape(GtkWidget* column)
{
    std::string name, radios;
    // Used only to visit the children: the lambda fills name and radios, and the joined result is
    // dropped. A label "Detail" with radios "high" (active) and "low" becomes "Detail(high* low)".
    children_text(column, "", [&](GtkWidget* w) {
        if (GTK_IS_RADIO_BUTTON(w))
            radios += (radios.empty() ? "" : " ") + radio_text(w);
        else
            name = gtk_label_get_text(GTK_LABEL(w));
        return std::string();
    });
    return radios.empty() ? name : name + "(" + radios + ")";
}

} // namespace

// A window's run takes seconds; one still running after this long hangs,
// and is killed with its stacks told, before ctest's own limit ends the test.
constexpr double WINDOW_PATIENCE_SECONDS = 240;

child_result run_window(const std::string& cwd, const std::function<void()>& build_model,
                        const std::function<void()>& in_main_loop)
{
    return run_in_child(
        cwd,
        [&] {
            // Has to come first, since InitGraphics takes the program name from the session this
            // fills.
            build_model();
            char name[] = "window_test";
            char* args[] = {name, nullptr};
            int argc = 1;
            char** argv = args;
            InitGraphics(&argc, &argv,
                         window_session.has_program_name ? window_session.program_name.c_str() : nullptr);
            main_loop_body = in_main_loop;
            // Queued before ShowMain, which does not return until the window has ended; the
            // callback waits until a main loop runs.
            g_idle_add(run_and_quit, nullptr);
            // A copy, so setting the hook leaves window_settings as the test made it.
            window_options options = window_settings;
            options.on_shown = [](shown_window& w) { running_window = &w; };
            const window_result done = ShowMain(window_session, options);
            running_window = nullptr;
            if (done.end == window_end::failed)
                std::printf("stopped: %s", done.message.c_str());
            else if (done.end == window_end::quit)
                std::printf("ended: quit\n");
            else if (done.end == window_end::readme)
                std::printf("ended: readme\n");
        },
        WINDOW_PATIENCE_SECONDS);
}

std::string describe_tree()
{
    std::map<GSList*, int> radio_groups;
    std::string out;
    describe(window, 0, radio_groups, out);
    return out;
}

std::string window_shape()
{
    return children_text(main_vbox, " | ", [](GtkWidget* w) -> std::string {
        if (GTK_IS_LABEL(w))
            return "info";
        if (gtk_orientable_get_orientation(GTK_ORIENTABLE(w)) == GTK_ORIENTATION_VERTICAL)
            return "buttons";
        return children_text(w, " ", column_shape);
    });
}

std::string radio_text(GtkWidget* button)
{
    // Brackets belong to the label's text while * is GTK's own state, so "[high]" without a *
    // shows that the two disagree.
    return std::string(label_of(button))
           + (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)) ? "*" : "");
}
