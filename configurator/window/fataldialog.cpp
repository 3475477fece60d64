// A fatal message shown in a message dialog as well, for a player who started
// the program from a menu and never sees its standard error.
#include "window/window.h"

#include "i18n/i18n.h"

void ShowFatalDialog(const char* message)
{
    // The message may come before the window exists; without a display there
    // is nothing more to show.
    if (!gtk_init_check(nullptr, nullptr))
        return;
    std::string text = message;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    GtkWidget* dialog =
        gtk_message_dialog_new(window != nullptr ? GTK_WINDOW(window) : nullptr, GTK_DIALOG_MODAL,
                               GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), _("Lumencrest Configurator"));
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}
