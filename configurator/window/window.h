// The configurator's window and the handlers of its signals.
#pragma once

#include <gtk/gtk.h>

#include "model.h"

extern GtkWidget* window;
extern GtkWidget* main_vbox;

void InitGraphics(int* argc, char*** argv);
void ShowMain();
void AddCats(GtkWidget* column, char* group_name, char* setting);

void ClickButton(GtkWidget* button, catagory* choice);
void exit_0(GtkWidget* widget, void* data);
void myexit(int unused);
