// What the window's signals do: switch a group's choice, end the program, or
// hand over to the pager for the read-me. A click that finds another program
// writing the file waits for it on a timer, never in the main loop.
#include "window/window.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "rewrite/switchchoice.h"
#include "rewrite/writers_lock.h"
#include "settings/lines.h"
#include "settings/read_result.h"
#include "shownfiles.h"
#include "statusline.h"
#include "widgets.h"

namespace {

void relabel(catagory* choice, bool chosen)
{
    const std::string text = choice_label(choice->name, chosen);
    gtk_label_set_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(choice->button))), text.c_str());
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

void ShowChoice(const char* group_name, catagory* chosen)
{
    GtkWidget* member = nullptr;
    for (catagory* c = &CATS; c != nullptr; c = c->next) {
        if (c->name == nullptr || c->button == nullptr || std::strcmp(c->group, group_name) != 0)
            continue;
        relabel(c, c == chosen);
        member = c->button;
    }
    if (member == nullptr)
        return;
    GtkWidget* active = chosen != nullptr ? chosen->button : no_choice_button(member);
    if (active == nullptr || gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(active)))
        return;
    hold_clicks(member, true);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(active), TRUE);
    hold_clicks(member, false);
}

namespace {

// How long a click waits for another program writing the file, how often it
// tries again meanwhile, and how long a message stays.
constexpr double WAIT_LIMIT_SECONDS = 10;
constexpr guint RETRY_MS = 50;
constexpr unsigned MESSAGE_SECONDS = 4;

enum class deferred_exit { none, quit, readme };

// A click that waits for the writers' lock, and an exit asked for meanwhile.
struct pending_click {
    catagory* choice = nullptr; // null while no click waits
    std::chrono::steady_clock::time_point since;
    deferred_exit exit_after = deferred_exit::none;
};

pending_click pending;

void set_choices_sensitive(bool on)
{
    for (catagory* c = &CATS; c != nullptr; c = c->next) {
        if (c->name != nullptr && c->button != nullptr)
            gtk_widget_set_sensitive(c->button, on);
    }
}

// The group's buttons as the file is now.
void show_file_choice(const char* group_name)
{
    std::string text;
    ShowChoice(group_name,
               read_whole_file(shown_files().settings_path, &text) ? ShownChoice(group_name, text) : nullptr);
}

// The switch, with the lock held; a file that cannot be written stops the
// window, and the program ends with the message as a pass always has.
void commit(catagory* choice, const writers_lock& held)
{
    const switch_result done = switch_locked(request_for(shown_files(), choice), held);
    if (done.status == switch_status::failed) {
        stop_window(message_with_reason(done.message, done.reason));
        return;
    }
    if (done.status == switch_status::undeclared) {
        // The header changed meanwhile: the window follows it instead.
        FollowConfigFileSoon();
        return;
    }
    SetGroup(choice->group, choice->name);
    ShowChoice(choice->group, choice);
}

// Switches when the lock can be had now; false while another program holds it.
bool try_switch(catagory* choice, bool give_up)
{
    writers_lock held;
    const lock_attempt got = try_lock_writers(shown_files().settings_path, &held);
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
    show_file_choice(choice->group);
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
    guarded([&] { done = window_stopped() || try_switch(pending.choice, waited >= WAIT_LIMIT_SECONDS); });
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
void wait_for_lock(catagory* choice)
{
    pending.choice = choice;
    pending.since = std::chrono::steady_clock::now();
    set_choices_sensitive(false);
    show_status("Waiting for another program writing " + shown_files().settings_path + "...");
    g_timeout_add(RETRY_MS, retry_click, nullptr);
}

} // namespace

catagory* ShownChoice(const char* group_name, const std::string& text)
{
    const std::string name = current_choice(text, group_name, choices_of(group_name));
    return name.empty() ? nullptr : GetGroupChoice(group_name, name.c_str());
}

char* ShownSetting(group* g)
{
    for (catagory* c = &CATS; c != nullptr; c = c->next) {
        if (c->name != nullptr && g->setting != nullptr && std::strcmp(c->group, g->name) == 0
            && std::strcmp(c->name, g->setting) == 0)
            return g->setting;
    }
    std::string text;
    if (!read_whole_file(shown_files().settings_path, &text))
        return g->setting;
    const std::string name = current_choice(text, g->name, choices_of(g->name));
    return name.empty() ? g->setting : NewString(name.c_str());
}

void ClickButton(GtkWidget* button, catagory* choice)
{
    // A switch toggles two buttons; only the one turned on acts.
    if (!gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)) || pending.choice != nullptr
        || window_stopped())
        return;
    // A choice the file no longer declares is never written; the window
    // follows the file's new header instead.
    if (!FileDeclaresChoice(shown_files(), choice->group, choice->name)) {
        FollowConfigFileSoon();
        return;
    }
    guarded([choice] {
        if (!try_switch(choice, false))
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
