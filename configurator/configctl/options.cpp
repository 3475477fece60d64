// Reading configctl's options in front of its command with getopt_long, as
// the image tools read theirs, but written out whole: an abbreviation or
// "--data=DIR" is an unknown option, as a word that is no option of the
// table is. Usage errors are worded here in configctl's own words.
#include "options.h"

#include <getopt.h>

#include <cmath>
#include <cstdlib>

#include "cli/usage.h"
#include "i18n/i18n.h"

const char configctl_usage[] = N_(
    "Usage: configctl [OPTIONS] COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  list [--json]                        every group with its choices; * marks the current one\n"
    "  list --null                          the names for shell completion, each ended by a NUL byte\n"
    "  get GROUP [--json]                   the group's current choice\n"
    "  export [--json]                      every group's current choice, one GROUP CHOICE line each\n"
    "  set GROUP CHOICE [--dry-run]         switch the group to the choice, as a click in the window does\n"
    "  set GROUP=CHOICE... [--dry-run]      switch several groups at once, in one write\n"
    "  import [FILE|-] [--dry-run]          switch to the choices that export printed, in one write\n"
    "  reset [GROUP...] [--dry-run]         back to the choices the game's own settings file sets\n"
    "  check                                report mistakes in the settings file\n"
    "  watch [GROUP...] [--json]            print each change of the groups' current choices as export does\n"
    "\n"
    "Options:\n"
    "  --data DIR       use DIR as the data directory instead of searching for it\n"
    "  --file SETTINGS  check this settings file (with check only)\n"
    "  --wait SECONDS   how long a change waits for another program writing the file (10; 0: not at all)\n"
    "  --verbose        say on standard error which files are used\n"
    "  --json           print JSON\n"
    "  --dry-run        print what would change as a unified diff; write nothing\n"
    "  --help           print this help\n"
    "  --version        print the version\n"
    "  --               end of the options: a word behind it may begin with '-'\n");

namespace {

enum option_id { opt_data = 1, opt_file, opt_wait, opt_verbose };

const option long_options[] = {
    {"data", required_argument, nullptr, opt_data},
    {"file", required_argument, nullptr, opt_file},
    {"wait", required_argument, nullptr, opt_wait},
    {"verbose", no_argument, nullptr, opt_verbose},
    {nullptr, 0, nullptr, 0},
};

const option* option_of(int id)
{
    for (const option* o = long_options; o->name; ++o) {
        if (o->val == id)
            return o;
    }
    return nullptr;
}

// The value of --wait: a number of seconds, not negative.
bool read_seconds(const std::string& text, double* seconds)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos || *end != '\0'
        || !std::isfinite(value))
        return false;
    *seconds = value;
    return true;
}

// The problem with the option getopt_long returned as id from word, or
// empty when it is taken into the request.
std::string take_option(int id, const std::string& word, request* req)
{
    const option* o = option_of(id == ':' ? optopt : id);
    if (id == '?' || o == nullptr || !written_whole(*o, word.c_str()))
        return fill(_("unknown option %s"), {word});
    if (id == opt_verbose) {
        req->verbose = true;
        return "";
    }
    if (o->val == opt_wait) {
        if (id == ':' || !read_seconds(optarg, &req->wait_seconds))
            return _("--wait needs a number of seconds");
        return "";
    }
    if (id == ':' || optarg[0] == '\0')
        return fill(_("%s needs a value"), {word});
    std::string& value = id == opt_data ? req->data_dir : req->settings_file;
    if (!value.empty())
        return fill(_("%s given twice"), {word});
    value = optarg;
    return "";
}

} // namespace

int read_options(int argc, char** argv, request* req, std::string* problem)
{
    opterr = 0;
    optind = 1;
    int at = optind;
    for (;;) {
        // The word looked at: no option of the table is a letter, so getopt_long
        // never goes on inside a word after a problem.
        at = optind;
        // '+': options end at the command.
        const int id = getopt_long(argc, argv, "+:", long_options, nullptr);
        if (id == -1)
            break;
        *problem = take_option(id, argv[at], req);
        if (!problem->empty())
            return -1;
    }
    // A lone "-" is no command, unless "--" came before it; getopt_long takes
    // it for an operand, and steps over a "--" that ends the options.
    const bool after_dashes = optind > at;
    if (!after_dashes && optind < argc && argv[optind][0] == '-' && argv[optind][1] == '\0') {
        *problem = _("unknown option -");
        return -1;
    }
    if (!req->data_dir.empty() && !req->settings_file.empty()) {
        *problem = _("--data and --file exclude each other");
        return -1;
    }
    return optind;
}
