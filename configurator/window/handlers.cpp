// What the window's signals do: switch a group's choice, end the program, or
// hand over to the pager for the read-me. A click that finds another program
// writing the file waits for it on a timer, never in the main loop.
#include "window/window.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "rewrite/settings_switch.h"
#include "rewrite/switchchoice.h"
#include "rewrite/writers_lock.h"
#include "settings/read_result.h"
#include "shownfiles.h"
#include "statusline.h"
#include "widgets.h"

namespace {

void relabel(const shown_choice& choice, bool chosen)
{
    const std::string text = choice_label(ShownModel(), choice.name, chosen);
    gtk_label_set_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(choice.button))), text.c_str());
}

// The hidden member of a group's radio buttons.
GtkWidget* no_choice_button(GtkWidget* member)
{
    for (GSList* m = gtk_radio_button_get_group(GTK_RADIO_BUTTON(member)); m != nullptr; m = m->next) {
        if (g_object_get_data(G_OBJECT(m->data), NO_CHOICE_KEY) != nullptr)
            return GTK_WIDGET(m->data);
    }
    return nullptr;
}

// Blocks or unblocks the click handler on every button of the group.
void hold_clicks(GtkWidget* member, bool hold)
{
    for (GSList* m = gtk_radio_button_get_group(GTK_RADIO_BUTTON(member)); m != nullptr; m = m->next) {
        // Matched by the function alone: each button's handler has its own data.
        const auto match = G_SIGNAL_MATCH_FUNC;
        const gpointer func = reinterpret_cast<gpointer>(ClickButton);
        if (hold)
            g_signal_handlers_block_matched(m->data, match, 0, 0, nullptr, func, nullptr);
        else
            g_signal_handlers_unblock_matched(m->data, match, 0, 0, nullptr, func, nullptr);
    }
}

} // namespace

void ShowChoice(const std::string& group_name, const std::string& chosen)
{
    // Each column of the group's name; a group declared twice has two.
    std::vector<std::pair<GtkWidget*, GtkWidget*>> columns; // a member and the active one
    GSList* last_group = nullptr;
    for (const auto& c : ShownChoices()) {
        if (c->group != group_name)
            continue;
        const bool is_chosen = !chosen.empty() && c->name == chosen;
        relabel(*c, is_chosen);
        GSList* radio_group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(c->button));
        if (columns.empty() || radio_group != last_group)
            columns.emplace_back(c->button, nullptr);
        last_group = radio_group;
        if (is_chosen && columns.back().second == nullptr)
            columns.back().second = c->button;
    }
    for (auto& [member, active] : columns) {
        if (active == nullptr)
            active = no_choice_button(member);
        if (active == nullptr || gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(active)))
            continue;
        hold_clicks(member, true);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(active), TRUE);
        hold_clicks(member, false);
    }
}

namespace {

// How long a click waits for another program writing the file, how often it
// tries again meanwhile, and how long a message stays.
// The limit is 10 seconds; LC_WAIT_LIMIT (seconds) sets another for tests.
double wait_limit_seconds()
{
    const char* set = std::getenv("LC_WAIT_LIMIT");
    char* end = nullptr;
    const double seconds = set != nullptr ? std::strtod(set, &end) : 0;
    return set != nullptr && end != set && *end == '\0' && seconds >= 0 ? seconds : 10;
}
constexpr guint RETRY_MS = 50;
constexpr unsigned MESSAGE_SECONDS = 4;

enum class deferred_exit { none, quit, readme };

// A click that waits for the writers' lock, and an exit asked for meanwhile.
struct pending_click {
    shown_choice* choice = nullptr; // null while no click waits
    std::chrono::steady_clock::time_point since;
    deferred_exit exit_after = deferred_exit::none;
};

pending_click pending;

void set_choices_sensitive(bool on)
{
    for (const auto& c : ShownChoices())
        gtk_widget_set_sensitive(c->button, on);
}

// The group's buttons as the file is now; none while it cannot be read,
// and the file is looked for until it is back.
void show_file_choice(const std::string& group_name)
{
    std::string text;
    const bool read = read_whole_file(shown_files().settings_path, &text);
    ShowChoice(group_name, read ? ShownChoice(group_name, text) : std::string());
    if (!read)
        FollowConfigFileWhenBack();
}

// The switch, with the lock held; a file that cannot be written stops the
// window, and the program ends with the message as a pass always has.
void commit(const shown_choice& choice, const writers_lock& held)
{
    const switch_outcome done = switch_settings(
        shown_files(), select({{choice.group, choice.name}}, shown_files().settings_name), &held);
    if (done.result.changed) {
        // Another program kept renaming files over the settings file: nothing
        // was written, and the window shows the file as it is.
        show_status_for(shown_files().settings_path + " changed while being switched; nothing changed",
                        MESSAGE_SECONDS);
        show_file_choice(choice.group);
        return;
    }
    if (done.result.status == switch_status::failed) {
        stop_window(message_with_reason(done.result.message, done.result.reason));
        return;
    }
    if (done.result.status == switch_status::undeclared) {
        // The header changed meanwhile: the window follows it instead.
        FollowConfigFileSoon();
        return;
    }
    // The model of the text now in the file, with the choice made as the group's setting.
    settings_model& model = window_model();
    model = read_model(done.after);
    for (model_group& g : model.groups) {
        if (g.name == choice.group && g.first) {
            g.setting = choice.name;
            g.has_setting = true;
        }
    }
    ShowChoice(choice.group, choice.name);
}

// Switches when the lock can be had now; false while another program holds it.
bool try_switch(const shown_choice& choice, bool give_up)
{
    writers_lock held;
    const lock_attempt got = try_lock_writers(shown_files(), &held);
    if (got.status == lock_status::busy && !give_up)
        return false;
    clear_status();
    if (got.status == lock_status::held) {
        commit(choice, held);
        return true;
    }
    const std::string settings = shown_files().settings_path;
    show_status_for(got.status == lock_status::busy
                        ? "Another program is still writing " + settings + "; your choice was not saved."
                        : got.message,
                    MESSAGE_SECONDS);
    show_file_choice(choice.group);
    return true;
}

void leave(deferred_exit how)
{
    if (how == deferred_exit::readme)
        execlp("less", "less", "readme.txt", static_cast<char*>(nullptr));
    // No pager to hand over to: leaving quietly is all that is left.
    std::exit(0);
}

// Runs a handler's work; memory that runs out stops the window with its message.
template <typename Work> void guarded(const Work& work)
{
    try {
        work();
    } catch (const memory_exhausted& e) {
        stop_window(e.message);
    }
}

gboolean retry_click(gpointer)
{
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - pending.since).count();
    bool done = true;
    guarded([&] { done = window_stopped() || try_switch(*pending.choice, waited >= wait_limit_seconds()); });
    if (!done)
        return G_SOURCE_CONTINUE;
    pending.choice = nullptr;
    if (window_stopped())
        return G_SOURCE_REMOVE;
    set_choices_sensitive(true);
    if (pending.exit_after != deferred_exit::none)
        leave(pending.exit_after);
    return G_SOURCE_REMOVE;
}

// Waits for the lock without blocking the main loop: the radio buttons take
// no clicks meanwhile, and the line under the info text says why.
void wait_for_lock(shown_choice* choice)
{
    pending.choice = choice;
    pending.since = std::chrono::steady_clock::now();
    set_choices_sensitive(false);
    show_status("Waiting for another program writing " + shown_files().settings_path + "...");
    g_timeout_add(RETRY_MS, retry_click, nullptr);
}

} // namespace

std::string ShownChoice(const std::string& group_name, const std::string& text)
{
    return current_choice_in(text, ShownModel(), group_name);
}

void ClickButton(GtkWidget* button, shown_choice* choice)
{
    // A switch toggles two buttons; only the one turned on acts.
    if (!gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)) || pending.choice != nullptr
        || window_stopped())
        return;
    // A choice the file no longer declares is never written: the switch
    // checks it against the text it reads under the lock, and the window
    // then follows the file's new header instead.
    guarded([choice] {
        if (!try_switch(*choice, false))
            wait_for_lock(choice);
    });
}

void exit_0(GtkWidget*, gpointer)
{
    if (pending.choice != nullptr) {
        pending.exit_after = deferred_exit::quit;
        return;
    }
    leave(deferred_exit::quit);
}

gboolean window_closed(GtkWidget* widget, GdkEvent*, gpointer data)
{
    exit_0(widget, data);
    return TRUE;
}

void myexit(GtkWidget*, gpointer)
{
    if (pending.choice != nullptr) {
        pending.exit_after = deferred_exit::readme;
        return;
    }
    leave(deferred_exit::readme);
}
