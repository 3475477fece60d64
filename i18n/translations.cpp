// The catalogues' place and the binding of the text domain to it.
#include "i18n/i18n.h"

#include <unistd.h>

#include <clocale>
#include <vector>

std::string translations_dir()
{
    std::vector<char> path(4096);
    const ssize_t got = readlink("/proc/self/exe", path.data(), path.size());
    if (got <= 0 || static_cast<std::size_t>(got) >= path.size())
        return LC_INSTALL_LOCALEDIR;
    const std::string exe(path.data(), static_cast<std::size_t>(got));
    const std::size_t slash = exe.rfind('/');
    if (exe[0] != '/' || slash == std::string::npos)
        return LC_INSTALL_LOCALEDIR;
    return exe.substr(0, slash + 1) + LC_LOCALEDIR_FROM_BIN;
}

void use_translations(const std::string& dir)
{
    std::setlocale(LC_MESSAGES, "");
    bindtextdomain(LC_TEXT_DOMAIN, dir.c_str());
    bind_textdomain_codeset(LC_TEXT_DOMAIN, "UTF-8");
    // The C library's reasons (strerror) too: in the C character classes
    // they would lose every letter outside ASCII.
    bind_textdomain_codeset("libc", "UTF-8");
}
