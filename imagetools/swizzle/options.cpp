// Parsing the swizzle command line with getopt_long, which stops at the first
// operand: everything from INPUT on is an operand, whatever it looks like.
#include "options.h"
#include "cli/usage.h"
#include "i18n/i18n.h"

#include <getopt.h>

const char swizzle_usage[] =
    N_("usage: swizzle [OPTION]... INPUT OUTPUT PATTERN\n"
       "Rebuilds every pixel of INPUT from PATTERN into OUTPUT; both files are PNG,\n"
       "- standing for standard input or output. PATTERN's letters fill red, green,\n"
       "blue and alpha in turn: r, g, b or a copies that source channel, R, G, B or A\n"
       "copies it inverted (255 minus it), anything else copies red.\n"
       "  --filter=none|auto     none (the default) stores the output's rows as they\n"
       "                         are; auto filters each row for a smaller file\n"
       "  --help                 print this and stop\n"
       "  --version              print the release number and stop\n");

namespace {

enum option_id { opt_help = 1, opt_version, opt_filter };

const option long_options[] = {
    {"help", no_argument, nullptr, opt_help},
    {"version", no_argument, nullptr, opt_version},
    {"filter", required_argument, nullptr, opt_filter},
    {nullptr, 0, nullptr, 0},
};

swizzle_command refused(std::string error)
{
    swizzle_command c;
    c.error = std::move(error);
    return c;
}

} // namespace

swizzle_command ParseCommand(int argc, char** argv)
{
    swizzle_command command;
    bool help = false, version = false;
    opterr = 0;
    optind = 1;
    for (;;) {
        // '+': options end at the first operand.
        const int id = getopt_long(argc, argv, "+:", long_options, nullptr);
        if (id == -1)
            break;
        if (id == '?' || id == ':')
            return refused(option_problem(id, long_options, argv));
        if (id == opt_help)
            help = true;
        else if (id == opt_version)
            version = true;
        else if (id == opt_filter && (optarg == std::string("none") || optarg == std::string("auto")))
            command.filter = optarg == std::string("none") ? row_filter::none : row_filter::automatic;
        else if (id == opt_filter)
            return refused(fill(_("invalid argument '%s' for '--filter'"), {optarg}));
    }
    if (help || version) {
        command.kind = help ? command_kind::help : command_kind::version;
        return command;
    }
    if (argc - optind < 3)
        return refused(_("missing operand"));
    // An operand after the pattern is a slip, as in a.png b.png out/ rgba,
    // which would have overwritten b.png: refused before anything is read.
    if (argc - optind > 3)
        return refused(fill(_("extra operand '%s'"), {argv[optind + 3]}));
    command.kind = command_kind::run;
    command.input = argv[optind];
    command.output = argv[optind + 1];
    command.pattern = argv[optind + 2];
    return command;
}
