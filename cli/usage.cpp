// Naming the problem with a command line in the words of glibc's getopt_long,
// which is told to stay quiet so that the program's name is its own, and
// telling it.
#include "cli/usage.h"

#include <cstdio>
#include <cstring>

#include "i18n/i18n.h"

namespace {

// The entry of options whose value getopt_long returns for it, or null.
const option* option_with_value(const option* options, int value)
{
    for (const option* o = options; o->name; ++o)
        if (o->flag == nullptr && o->val == value)
            return o;
    return nullptr;
}

// A long option getopt_long found no single entry for: none or several
// begin with the name before any '='.
std::string unmatched_long_option(const option* options, const std::string& arg)
{
    const std::string name = arg.substr(2, arg.find('=') - 2);
    std::string possibilities;
    int matches = 0;
    for (const option* o = options; o->name; ++o) {
        if (std::strncmp(o->name, name.c_str(), name.size()) == 0) {
            possibilities += " '--" + std::string(o->name) + "'";
            ++matches;
        }
    }
    if (matches > 1)
        return fill(_("option '%s' is ambiguous; possibilities:%s"), {arg, possibilities});
    return fill(_("unrecognized option '%s'"), {arg});
}

} // namespace

std::string option_problem(int returned, const option* options, char* const* argv)
{
    const std::string arg = optind > 0 ? argv[optind - 1] : "";
    const option* found = option_with_value(options, optopt);
    if (optopt != 0 && found != nullptr) {
        const std::string name = std::string("'--") + found->name + "'";
        return fill(returned == ':' ? _("option %s requires an argument")
                                    : _("option %s doesn't allow an argument"),
                    {name});
    }
    if (optopt == 0 && arg.compare(0, 2, "--") == 0)
        return unmatched_long_option(options, arg);
    const std::string letter(1, char(optopt));
    return fill(returned == ':' ? _("option requires an argument -- '%s'") : _("invalid option -- '%s'"),
                {letter});
}

int usage_error(const char* program, const std::string& problem)
{
    std::fprintf(stderr, "%s: %s\n%s", program, problem.c_str(),
                 fill(_("Try '%s --help' for more information.\n"), {program}).c_str());
    return 2;
}

bool written_whole(const option& o, const char* word)
{
    return word[0] == '-' && word[1] == '-' && std::strcmp(word + 2, o.name) == 0;
}

int usage_error(const char* program, const std::string& problem, const char* usage,
                void (*show)(std::FILE* out, const std::string& text))
{
    show(stderr, std::string(program) + ": " + problem + "\n" + usage);
    return 2;
}
