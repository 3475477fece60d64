// Small helpers shared by the window's builder and its click handler.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "settings/settings_model.h"

// A box that is not homogeneous, with the given spacing between children.
GtkWidget* new_vbox(int spacing);
GtkWidget* new_hbox(int spacing);

// Adds a child to a box the way a plain container add did in GTK 1.2:
// expanding, filling, without padding.
void add_to_box(GtkWidget* box, GtkWidget* child);

// The label of a choice's radio button: its display text, in square
// brackets when it is the group's current choice.
std::string choice_label(const settings_model& model, const std::string& choice_name, bool chosen);
