// The German environment of the translation tests.
#include "testing/german.h"

#include <cstdlib>

std::vector<std::string> german_environment()
{
    return {"LC_ALL=de_DE.UTF-8", "LANGUAGE=de", std::string("LOCPATH=") + LC_TEST_LOCPATH};
}

// Changing the environment leaves the current locale as it was until setlocale runs.
void use_german_environment()
{
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    // gettext ranks LANGUAGE above LC_ALL, so an inherited value would win.
    setenv("LANGUAGE", "de", 1);
    setenv("LOCPATH", LC_TEST_LOCPATH, 1);
}

std::string build_translations_dir()
{
    return LC_BUILD_LOCALEDIR;
}
