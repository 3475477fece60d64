// Texts in the user's language: the tools' one text domain, the marks that
// xgettext collects into po/, the catalogues' place and the filling of a
// translated pattern. In the C locale every text is its English original.
#pragma once

#include <libintl.h>

#include <initializer_list>
#include <string>

// LC_TEXT_DOMAIN, the domain's name, comes from the top CMakeLists.txt.
// A text shown to the user, in the user's language where its catalogue has it.
#define _(text) dgettext(LC_TEXT_DOMAIN, text)
// A text that tells a count N, in the form the user's language has for N
// (English: SINGULAR for 1, PLURAL otherwise).
#define P_(singular, plural, n) dngettext(LC_TEXT_DOMAIN, singular, plural, n)
// A text marked for the template where it is defined and translated where
// it is shown, with _().
#define N_(text) text

// Where the catalogues are: share/locale beside the program's bin folder, as
// the build tree and the install lay them out (the program's own path from
// /proc/self/exe), else the install's locale folder.
std::string translations_dir();

// Takes the messages' language from the environment as setlocale does
// (LC_ALL, LC_MESSAGES, LANG; LANGUAGE then picks the catalogue) and binds
// the text domain to DIR, its texts and the C library's reasons coming out
// as UTF-8. The rest of the locale is left as it is: numbers and character
// classes stay C in the command-line tools (GTK takes the whole locale).
void use_translations(const std::string& dir);

// PATTERN with its "%s" filled in order and "%N$s" by number from VALUES
// ("%%" is one "%"), as a translator may reorder them; nothing else in the
// pattern is read, so a catalogue cannot make it read past VALUES.
std::string fill(const char* pattern, std::initializer_list<std::string> values);
