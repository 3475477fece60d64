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
#include "widgets.h"

namespace {

// The group's current choice: the choice of that group named by its setting.
// Choice names may repeat across groups, so the group must match as well;
// otherwise a click would unmark and disable another group's choice. Null when
// the setting is unset or names no choice of the group (such as "none").
catagory* current_choice(const char* group_name)
{
    const char* setting = GetSetting(group_name);
    if (setting == nullptr)
        return nullptr;
    for (catagory* c = &CATS; c != nullptr; c = c->next) {
        if (c->name != nullptr && std::strcmp(c->name, setting) == 0
            && std::strcmp(c->group, group_name) == 0)
            return c;
    }
    return nullptr;
}

void relabel(catagory* choice, bool chosen)
{
    if (choice->button == nullptr)
        return;
    const std::string text = choice_label(choice->name, chosen);
    gtk_label_set_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(choice->button))), text.c_str());
}

} // namespace

void ClickButton(GtkWidget* button, catagory* choice)
{
    // A switch toggles two buttons; only the one turned on acts.
    if (!gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)))
        return;
    catagory* previous = current_choice(choice->group);
    if (previous == choice)
        return;

    // Both passes as one change: another window's click waits for them.
    writers_lock held = lock_writers();
    relabel(choice, true);
    if (group* g = GetGroupStruct(choice->group))
        g->setting = NewString(choice->name);
    if (previous != nullptr) {
        relabel(previous, false);
        DisableSetting(previous->name, previous->group);
    }
    EnableSetting(choice->name, choice->group);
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
