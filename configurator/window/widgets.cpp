// Small helpers shared by the window's builder and its click handler.
#include "widgets.h"

GtkWidget* new_vbox(int spacing)
{
    return gtk_box_new(GTK_ORIENTATION_VERTICAL, spacing);
}

GtkWidget* new_hbox(int spacing)
{
    return gtk_box_new(GTK_ORIENTATION_HORIZONTAL, spacing);
}

void add_to_box(GtkWidget* box, GtkWidget* child)
{
    // GTK 3's own container add does not expand box children, so the packing
    // is spelled out to keep the columns and buttons sharing the window's space.
    gtk_box_pack_start(GTK_BOX(box), child, TRUE, TRUE, 0);
}

std::string choice_label(const settings_model& model, const std::string& choice_name, bool chosen)
{
    const std::string text = description_of(model, choice_name);
    return chosen ? "[" + text + "]" : text;
}
