// Parsing the heightmap command line with getopt_long.
#include "options.h"
#include "cli/usage.h"

#include <cstring>
#include <getopt.h>

const char heightmap_usage[] =
    "usage: heightmap [OPTION]... INPUT OUTPUT\n"
    "Turns a normal map into a height map; both files are PNG, - standing for\n"
    "standard input or output.\n"
    "  --method=scan|poisson  scan (the default) adds up the slopes along rows and\n"
    "                         columns from the top left corner; poisson finds the\n"
    "                         heights that fit all the slopes best (least squares)\n"
    "  --edges=auto|tile|free for poisson: tile when the source wraps around, free\n"
    "                         when it does not, auto (the default) to decide from\n"
    "                         the slopes\n"
    "  --normals=gl|dx|auto   the source is a unit normal map with green up (gl) or\n"
    "                         down (dx), or whichever fits its slopes (auto), not\n"
    "                         slope bytes\n"
    "  --depth=8|16           8 (the default): RGBA with the height in red; 16: the\n"
    "                         height alone as 16-bit grey\n"
    "  --verbose              tell on standard error what was decided from the source\n"
    "  --filter=none|auto     none (the default) stores the output's rows as they\n"
    "                         are; auto filters each row for a smaller file\n"
    "  --help                 print this and stop\n"
    "  --version              print the release number and stop\n";

namespace {

enum option_id {
    opt_method = 1,
    opt_edges,
    opt_normals,
    opt_depth,
    opt_help,
    opt_version,
    opt_verbose,
    opt_filter
};

const option long_options[] = {
    {"method", required_argument, nullptr, opt_method},
    {"edges", required_argument, nullptr, opt_edges},
    {"normals", required_argument, nullptr, opt_normals},
    {"depth", required_argument, nullptr, opt_depth},
    {"help", no_argument, nullptr, opt_help},
    {"version", no_argument, nullptr, opt_version},
    {"verbose", no_argument, nullptr, opt_verbose},
    {"filter", required_argument, nullptr, opt_filter},
    {nullptr, 0, nullptr, 0},
};

// Sets options from one option's value; false when the value is not one
// of the option's words.
bool take_value(int id, const char* value, height_options& o)
{
    auto is = [value](const char* word) { return strcmp(value, word) == 0; };
    switch (id) {
    case opt_method:
        if (is("scan") || is("poisson"))
            o.method = is("scan") ? height_method::scan : height_method::poisson;
        else
            return false;
        return true;
    case opt_edges:
        if (is("auto") || is("tile") || is("free"))
            o.edges = is("auto")   ? edge_choice::automatic
                      : is("tile") ? edge_choice::tile
                                   : edge_choice::free;
        else
            return false;
        return true;
    case opt_normals:
        if (is("gl") || is("dx") || is("auto"))
            o.encoding = is("dx") ? slope_encoding::normals_dx : slope_encoding::normals_gl;
        else
            return false;
        o.convention_auto = is("auto");
        return true;
    case opt_depth:
        if (is("8") || is("16"))
            o.depth = is("8") ? output_depth::rgba8 : output_depth::grey16;
        else
            return false;
        return true;
    case opt_filter:
        if (is("none") || is("auto"))
            o.filter = is("none") ? row_filter::none : row_filter::automatic;
        else
            return false;
        return true;
    }
    return false;
}

tool_command refused(std::string error)
{
    tool_command c;
    c.error = std::move(error);
    return c;
}

} // namespace

tool_command ParseCommand(int argc, char** argv)
{
    tool_command command;
    bool help = false, version = false;
    opterr = 0;
    optind = 1;
    for (;;) {
        const int id = getopt_long(argc, argv, ":", long_options, nullptr);
        if (id == -1)
            break;
        if (id == '?' || id == ':')
            return refused(option_problem(id, long_options, argv));
        if (id == opt_help)
            help = true;
        else if (id == opt_version)
            version = true;
        else if (id == opt_verbose)
            command.verbose = true;
        else if (!take_value(id, optarg, command.options))
            return refused("invalid argument '" + std::string(optarg) + "' for '--"
                           + long_options[id - 1].name + "'");
    }
    if (help || version) {
        command.kind = help ? command_kind::help : command_kind::version;
        return command;
    }
    if (argc - optind < 2)
        return refused("missing operand");
    if (argc - optind > 2)
        return refused("extra operand '" + std::string(argv[optind + 2]) + "'");
    command.kind = command_kind::run;
    command.input = argv[optind];
    command.output = argv[optind + 1];
    return command;
}
