// The usage errors of getopt_long in glibc's own words, for a table with
// options that share a prefix, one without a value and one with.
#include "cli/usage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const option options[] = {
    {"method", required_argument, nullptr, 1},
    {"meter", required_argument, nullptr, 2},
    {"help", no_argument, nullptr, 3},
    {nullptr, 0, nullptr, 0},
};

// The problem getopt_long met first in args (the program's name put before
// them), or empty when it met none.
std::string first_problem(std::vector<std::string> args)
{
    args.insert(args.begin(), "program");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    opterr = 0;
    optind = 0; // starts getopt_long afresh
    for (;;) {
        const int returned = getopt_long(int(args.size()), argv.data(), ":", options, nullptr);
        if (returned == -1)
            return "";
        if (returned == '?' || returned == ':')
            return option_problem(returned, options, argv.data());
    }
}

TEST(Usage, ProblemsInGlibcsWords)
{
    const struct {
        std::vector<std::string> args;
        std::string problem;
    } cases[] = {
        {{"--x"}, "unrecognized option '--x'"},
        {{"--method=a", "--x=1"}, "unrecognized option '--x=1'"},
        {{"--me"}, "option '--me' is ambiguous; possibilities: '--method' '--meter'"},
        {{"--me=3"}, "option '--me=3' is ambiguous; possibilities: '--method' '--meter'"},
        {{"--help=yes"}, "option '--help' doesn't allow an argument"},
        {{"--he=yes"}, "option '--help' doesn't allow an argument"},
        {{"--method"}, "option '--method' requires an argument"},
        {{"--meth"}, "option '--method' requires an argument"},
        {{"-q"}, "invalid option -- 'q'"},
        {{"operand", "-qz"}, "invalid option -- 'q'"},
        {{"--meth=a", "--mete", "b", "--help", "--", "--x"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(first_problem(c.args), c.problem);
    }
}

} // namespace
