// The configurator's start sequence once launch has found its directories.
#pragma once

void Start(int* argc, char*** argv);

// Takes every "--dialogs" out of the arguments behind the program path, so
// that GTK never sees it; tells whether there was one.
bool TakeDialogsOption(int* argc, char** argv);
