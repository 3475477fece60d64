// Parsing the heightmap command line with getopt_long.
#include "options.h"
#include "cli/usage.h"
#include "i18n/i18n.h"

#include <cstring>
#include <getopt.h>

// N_ only marks the text for translation; main looks up the translation with _ when it prints,
// after the translations have been set up.
const char heightmap_usage[] =
    N_("usage: heightmap [OPTION]... INPUT OUTPUT\n"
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
       "  --codes=auto|rounded|truncated\n"
       "                         how the encoder of a unit normal map rounded: auto\n"
       "                         (the default) tells by its flat pixels or unit length\n"
       "  --format=rgba|grey     rgba (the default): the height in red, the source's\n"
       "                         green and blue, its red as alpha; grey: the height alone\n"
       "  --depth=8|16           bits of the height; 16 is grey (the default is 8)\n"
       "  --verbose              tell on standard error what was decided from the source\n"
       "  --filter=none|auto     none (the default) stores the output's rows as they\n"
       "                         are; auto filters each row for a smaller file\n"
       "  --help                 print this and stop\n"
       "  --version              print the release number and stop\n");

namespace {

// The ids run from 1 in the order of long_options, because ParseCommand finds an option's name at
// long_options[id - 1]. A new option goes at the same place in both lists. The ids must also stay
// clear of the codes of ':' and '?', which getopt_long returns for errors.
enum option_id {
    opt_method = 1,
    opt_edges,
    opt_normals,
    opt_depth,
    opt_help,
    opt_version,
    opt_verbose,
    opt_filter,
    opt_codes,
    opt_format
};

// With a null flag getopt_long returns the last member, the id. The row of zeros ends the table
// and must stay last.
const option long_options[] = {
    {"method", required_argument, nullptr, opt_method},
    {"edges", required_argument, nullptr, opt_edges},
    {"normals", required_argument, nullptr, opt_normals},
    {"depth", required_argument, nullptr, opt_depth},
    {"help", no_argument, nullptr, opt_help},
    {"version", no_argument, nullptr, opt_version},
    {"verbose", no_argument, nullptr, opt_verbose},
    {"filter", required_argument, nullptr, opt_filter},
    {"codes", required_argument, nullptr, opt_codes},
    {"format", required_argument, nullptr, opt_format},
    {nullptr, 0, nullptr, 0},
};

// What --format and --depth said, put together once all are read.
struct layout_words {
    // Null means the option was not given, which take_layout treats differently from an explicit
    // "rgba". Both pointers point into argv's strings and are not copied.
    const char* format = nullptr; // "rgba" or "grey", or none given
    const char* depth = nullptr;  // "8" or "16"
};

// Sets options from one option's value; false when the value is not one
// of the option's words.
bool take_value(int id, const char* value, height_options& o, layout_words& layout)
{
    // Whole words only, case included: "Scan" or an empty value is refused. An option given twice
    // keeps its last value, as each case overwrites what was there.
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
        // For auto the encoding is set to normals_gl as well, so it already counts as a normal map
        // before the convention is measured.
        if (is("gl") || is("dx") || is("auto"))
            o.encoding = is("dx") ? slope_encoding::normals_dx : slope_encoding::normals_gl;
        else
            return false;
        // Set on every --normals, so that a later --normals=gl cancels an earlier --normals=auto.
        o.convention_auto = is("auto");
        return true;
    case opt_depth:
        if (!is("8") && !is("16"))
            return false;
        // Only noted here, since whether 16 bits are allowed depends on --format, which may come
        // later on the command line.
        layout.depth = value;
        return true;
    case opt_format:
        if (!is("rgba") && !is("grey"))
            return false;
        layout.format = value;
        return true;
    case opt_codes:
        if (is("auto") || is("rounded") || is("truncated"))
            o.codes = is("auto")      ? code_choice::automatic
                      : is("rounded") ? code_choice::rounded
                                      : code_choice::truncated;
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
    // Reached only by an id without a case above, such as one added to the table but not here.
    return false;
}

// Starts from a fresh command, dropping the options read so far, and leaves kind at its initial
// value.
tool_command refused(std::string error)
{
    tool_command c;
    c.error = std::move(error);
    return c;
}

// The output's layout from --format and --depth: 16 bits are grey only.
bool take_layout(const layout_words& layout, height_options& o)
{
    const bool grey = layout.format && strcmp(layout.format, "grey") == 0;
    const bool deep = layout.depth && strcmp(layout.depth, "16") == 0;
    // Only an explicit rgba clashes with 16 bits. --depth=16 alone passes and becomes grey16
    // below, --format=grey alone becomes grey8, and --depth=8 alone stays rgba8.
    if (deep && layout.format && !grey)
        return false;
    o.depth = deep ? output_depth::grey16 : grey ? output_depth::grey8 : output_depth::rgba8;
    return true;
}

} // namespace

// A bad option ends the parse where it is met, so it wins over a --help on either side of it. Help
// and version in turn win over a layout clash or wrong operands, which are checked only after
// them.
tool_command ParseCommand(int argc, char** argv)
{
    tool_command command;
    bool help = false, version = false;
    layout_words layout;
    // Keeps getopt_long from printing its own messages; the error text goes back in the command
    // for main to report.
    opterr = 0;
    optind = 1;
    for (;;) {
        // There are no short options. The leading colon makes a missing argument come back as ':'
        // instead of '?', so option_problem can tell the two apart.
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
        else if (!take_value(id, optarg, command.options, layout))
            return refused(fill(_("invalid argument '%s' for '--%s'"), {optarg, long_options[id - 1].name}));
    }
    // With both given, help is the one shown.
    if (help || version) {
        command.kind = help ? command_kind::help : command_kind::version;
        return command;
    }
    if (!take_layout(layout, command.options))
        return refused(_("options '--format=rgba' and '--depth=16' are incompatible"));
    // optind is now the index of the first operand. For "heightmap --depth=16 a.png b.png" argc is
    // 4 and optind 2, which leaves exactly the two wanted. A lone "-" counts as an operand too.
    if (argc - optind < 2)
        return refused(_("missing operand"));
    if (argc - optind > 2)
        return refused(fill(_("extra operand '%s'"), {argv[optind + 2]}));
    // The one place where kind becomes run, once everything has been checked.
    command.kind = command_kind::run;
    command.input = argv[optind];
    command.output = argv[optind + 1];
    return command;
}
