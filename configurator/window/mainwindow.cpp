// The top-level window: its title, its info text, and its first showing.
#include "window/window.h"

#include <cstring>
#include <string>

#include "i18n/i18n.h"
#include "widgets.h"

// Builds the bare window that the other code fills: a top-level window, a vertical box in it and
// the info label. Both pointers are null until InitGraphics has run, so it must come before
// ShowMain, which connects signals to window and packs rows into main_vbox.
GtkWidget* window = nullptr;
GtkWidget* main_vbox = nullptr;

namespace {

// Only marked for translation here; the lookup happens at the label, at run time.
const char INFO_TEXT[] = N_("Lumencrest requires the latest drivers for your video card.\n"
                            "If you run into problems please upgrade your video drivers.\n"
                            "\n"
                            "To adjust volume levels in-game, use F9/F10 for sound and F11/F12 for music.");

// Program names longer than this give the fixed title instead of the formatted one.
constexpr std::size_t LONGEST_PROGRAM_NAME = 796;

std::string window_title(const char* program_name)
{
    // Null is tested before strlen reads the name. A name of 796 bytes is still formatted, one of
    // 797 is not.
    if (program_name == nullptr || std::strlen(program_name) > LONGEST_PROGRAM_NAME)
        return _("Lumencrest Configurator");
    return fill(_("Program Configuration - %s - Version 0.5.0"), {program_name});
}

} // namespace

void InitGraphics(int* argc, char*** argv, const char* program_name)
{
    gtk_init(argc, argv);
    const std::string title = window_title(program_name);

    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 600, 400);
    gtk_window_set_title(GTK_WINDOW(window), title.c_str());
    gtk_container_set_border_width(GTK_CONTAINER(window), 0);

    main_vbox = new_vbox(1);
    gtk_container_set_border_width(GTK_CONTAINER(main_vbox), 1);
    gtk_container_add(GTK_CONTAINER(window), main_vbox);

    // Must stay the box's first child: rebuild_columns spares that one, and the status line is
    // placed at index 1, right below it.
    GtkWidget* info = gtk_label_new(_(INFO_TEXT));
    add_to_box(main_vbox, info);

    gtk_widget_show(info);
    gtk_widget_show(main_vbox);
    gtk_widget_realize(window);
    gtk_widget_show(window);
}
