// What the window's signals do: switch a group's choice, end the program, or
// hand over to the pager for the read-me.
#include "window/window.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "rewrite/rewrite.h"
#include "rewrite/writers_lock.h"
#include "settings/lines.h"
#include "rewrite/switchchoice.h"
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

void ClickButton(GtkWidget* button, catagory* choice)
{
    // A switch toggles two buttons; only the one turned on acts.
    if (!gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)))
        return;
    // A choice the file no longer declares is never written; the window
    // follows the file's new header instead.
    if (!FileDeclaresChoice(choice->group, choice->name)) {
        FollowConfigFileSoon();
        return;
    }
    SwitchChoice(choice);
    ShowChoice(choice->group, choice);
}

void exit_0(GtkWidget*, gpointer)
{
    std::exit(0);
}

void myexit(GtkWidget*, gpointer)
{
    execlp("less", "less", "readme.txt", static_cast<char*>(nullptr));
    // No pager to hand over to: leaving quietly is all that is left.
    std::exit(0);
}
