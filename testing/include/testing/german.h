// What a test needs to run a program in German: the de_DE.UTF-8 locale that
// the german_locale fixture makes into the build tree (the machine's own
// locales stay as they are) and the catalogues the build compiles.
#pragma once

#include <string>
#include <vector>

// "LC_ALL=de_DE.UTF-8", "LANGUAGE=de" and LOCPATH naming the locale made
// for the tests: the environment entries of a program run in German.
std::vector<std::string> german_environment();

// The same set in this process, for code under test that runs in it.
void use_german_environment();

// Where the build puts the compiled catalogues (share/locale of the tree).
std::string build_translations_dir();
