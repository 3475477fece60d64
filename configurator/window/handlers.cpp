// What the window's signals do: switch a group's choice, or end the window
// for the program to exit or start the pager. A click that finds another
// program writing the file waits for it on a timer, never in the main loop,
// and is kept by its group's and choice's names.
#include "window/window.h"

#include <chrono>
#include <string>

#include "i18n/i18n.h"
#include "rewrite/settings_switch.h"
#include "rewrite/switchchoice.h"
#include "rewrite/writers_lock.h"
#include "settings/read_result.h"
#include "shownwindow.h"
#include "statusline.h"
#include "widgets.h"

namespace {

void relabel(const shown_window& w, const shown_choice& choice, bool chosen)
{
    const std::string text = choice_label(w.shown.model, choice.name, chosen);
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
        const auto match = G_SIGNAL_MATCH_FUNC;
        const gpointer func = reinterpret_cast<gpointer>(ClickButton);
        if (hold)
            g_signal_handlers_block_matched(m->data, match, 0, 0, nullptr, func, nullptr);
        else
            g_signal_handlers_unblock_matched(m->data, match, 0, 0, nullptr, func, nullptr);
    }
}

} // namespace

void ShowChoice(shown_window& w, const std::string& group_name, const std::string& chosen)
{
    // Each column of the group's name; a group declared twice has two.
    std::vector<std::pair<GtkWidget*, GtkWidget*>> columns; // a member and the active one
    GSList* last_group = nullptr;
    for (const shown_choice& c : w.buttons) {
        if (c.group != group_name)
            continue;
        const bool is_chosen = !chosen.empty() && c.name == chosen;
        relabel(w, c, is_chosen);
        GSList* radio_group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(c.button));
        if (columns.empty() || radio_group != last_group)
            columns.emplace_back(c.button, nullptr);
        last_group = radio_group;
        if (is_chosen && columns.back().second == nullptr)
            columns.back().second = c.button;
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

std::string ShownChoice(const shown_window& w, const std::string& group_name, const std::string& text)
{
    return current_choice_in(text, w.shown.model, group_name);
}

namespace {

// How often a waiting click tries the lock again, and how long a message stays.
constexpr guint RETRY_MS = 50;
constexpr unsigned MESSAGE_SECONDS = 4;

void set_choices_sensitive(shown_window& w, bool on)
{
    for (const shown_choice& c : w.buttons)
        gtk_widget_set_sensitive(c.button, on);
}

// The file as it is now, read once and shown; while it cannot be read the
// group shows no choice, and the file is looked for until it is back.
void show_file_now(shown_window& w, const std::string& group)
{
    std::string text;
    if (read_whole_file(w.shown.files.settings_path, &text)) {
        show_file_text(w, text);
        return;
    }
    ShowChoice(w, group, std::string());
    FollowConfigFileWhenBack(w);
}

std::string dropped_choice(const shown_window& w, const std::string& choice)
{
    return fill(_("Your choice %s is no longer in %s; nothing was saved"),
                {choice, w.shown.files.settings_path});
}

// The switch, with the lock held. The text it committed (or, where the
// header no longer declares the choice, the text it read) is shown as any
// version of the file is, and never read again. A file that cannot be
// written ends the window with the message the program ends with.
void commit(shown_window& w, const std::string& group, const std::string& choice, const writers_lock& held)
{
    const settings_files& files = w.shown.files;
    const switch_outcome done = switch_settings(files, select({{group, choice}}, files.settings_name), &held);
    if (done.result.changed) {
        // Another program kept renaming files over the settings file: nothing
        // was written, and the window shows the file as it is.
        show_status_for(w.status,
                        fill(_("%s changed while being switched; nothing changed"), {files.settings_path}),
                        MESSAGE_SECONDS);
        show_file_now(w, group);
        return;
    }
    if (done.result.status == switch_status::failed) {
        end_window(w, window_end::failed, message_with_reason(done.result.message, done.result.reason));
        return;
    }
    // Still under the lock: what the follower is about to hear of is this text.
    note_file_seen(w);
    if (done.result.status == switch_status::undeclared) {
        show_status_for(w.status, dropped_choice(w, choice), MESSAGE_SECONDS);
        show_file_text(w, done.before);
        return;
    }
    show_file_text(w, done.after);
    // The choice made is the group's setting, whether or not the file has a #set line for it.
    for (model_group& g : w.shown.model.groups) {
        if (g.name == group && g.first) {
            g.setting = choice;
            g.has_setting = true;
        }
    }
}

// What a click does once the lock is decided: switch while it is held, else
// say why not and show the file as it is.
void act_on_lock(shown_window& w, const std::string& group, const std::string& choice,
                 const lock_attempt& got, const writers_lock& held)
{
    clear_status(w.status);
    if (got.status == lock_status::held) {
        commit(w, group, choice, held);
        return;
    }
    show_status_for(w.status,
                    got.status == lock_status::busy
                        ? fill(_("Another program is still writing %s; your choice was not saved."),
                               {w.shown.files.settings_path})
                        : got.message,
                    MESSAGE_SECONDS);
    show_file_now(w, group);
}

gboolean retry_click(gpointer data)
{
    shown_window& w = *static_cast<shown_window*>(data);
    if (window_ended(w)) {
        w.click.retry_timer = 0;
        return G_SOURCE_REMOVE;
    }
    const auto waited = std::chrono::steady_clock::now() - w.click.since;
    const bool give_up = waited >= std::chrono::duration<double>(w.options.wait_limit_seconds);
    bool done = true;
    guarded(w, [&] {
        writers_lock held;
        const lock_attempt got = try_lock_writers(w.shown.files, &held);
        if (got.status == lock_status::busy && !give_up) {
            done = false;
            return;
        }
        // The wait is over: the click is carried out, or given up on, as a click made now.
        const waiting_click was = w.click;
        w.click = waiting_click{};
        set_choices_sensitive(w, true);
        act_on_lock(w, was.group, was.choice, got, held);
        if (was.after != window_end::running)
            end_window(w, was.after);
    });
    if (!done)
        return G_SOURCE_CONTINUE;
    w.click.retry_timer = 0;
    return G_SOURCE_REMOVE;
}

// Waits for the lock without blocking the main loop: the radio buttons take
// no clicks meanwhile, and the line under the info text says why.
void wait_for_lock(shown_window& w, const std::string& group, const std::string& choice)
{
    w.click.waiting = true;
    w.click.group = group;
    w.click.choice = choice;
    w.click.since = std::chrono::steady_clock::now();
    w.click.after = window_end::running;
    set_choices_sensitive(w, false);
    show_status(w.status,
                fill(_("Waiting for another program writing %s..."), {w.shown.files.settings_path}));
    w.click.retry_timer = g_timeout_add(RETRY_MS, retry_click, &w);
    tell_tests(w, "waiting");
}

const shown_choice* choice_of(const shown_window& w, GtkWidget* button)
{
    for (const shown_choice& c : w.buttons) {
        if (c.button == button)
            return &c;
    }
    return nullptr;
}

// An exit button: at once, or once the waiting click is done.
void end_or_defer(shown_window& w, window_end how)
{
    if (w.click.waiting)
        w.click.after = how;
    else
        end_window(w, how);
}

} // namespace

void recheck_waiting_click(shown_window& w)
{
    if (!w.click.waiting)
        return;
    if (find_choice(w.shown.model, w.click.group, w.click.choice) != nullptr) {
        // The new buttons take no clicks either while it waits.
        set_choices_sensitive(w, false);
        return;
    }
    if (w.click.retry_timer != 0)
        g_source_remove(w.click.retry_timer);
    const waiting_click was = w.click;
    w.click = waiting_click{};
    set_choices_sensitive(w, true);
    show_status_for(w.status, dropped_choice(w, was.choice), MESSAGE_SECONDS);
    if (was.after != window_end::running)
        end_window(w, was.after);
}

void ClickButton(GtkWidget* button, shown_window* w)
{
    // A switch toggles two buttons; only the one turned on acts.
    if (!gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)) || w->click.waiting || window_ended(*w))
        return;
    const shown_choice* clicked = choice_of(*w, button);
    if (clicked == nullptr)
        return;
    // Copies: showing the file may rebuild the buttons, this one among them.
    guarded(*w, [&] {
        const std::string group = clicked->group, choice = clicked->name;
        writers_lock held;
        const lock_attempt got = try_lock_writers(w->shown.files, &held);
        if (got.status == lock_status::busy)
            wait_for_lock(*w, group, choice);
        else
            act_on_lock(*w, group, choice, got, held);
    });
}

void exit_0(GtkWidget*, gpointer data)
{
    end_or_defer(*static_cast<shown_window*>(data), window_end::quit);
}

gboolean window_closed(GtkWidget* widget, GdkEvent*, gpointer data)
{
    exit_0(widget, data);
    return TRUE;
}

void myexit(GtkWidget*, gpointer data)
{
    end_or_defer(*static_cast<shown_window*>(data), window_end::readme);
}
