// The shell completions run in real bash, zsh and fish against the real
// configctl: commands, options, and group and choice names read from the
// settings file of the --data directory typed earlier on the line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "install.h"

namespace {

// Two games whose groups differ, so a name shows which --data was used.
struct two_games {
    example_install example;
    install_tree worked{DETAIL_HIGH};
};

// The lines each shell completes, with {E} and {W} standing for the data
// directories of the example and the worked game.
const std::vector<std::string> LINES = {
    "configctl ",
    "configctl --da",
    "configctl --data {E} set ",
    "configctl --data {W} set ",
    "configctl --data {E} set Det",
    "configctl --data {E} set Detail ",
    "configctl --data {E} set Detail=m",
    "configctl --data {E} set Detail=low Mu",
    "configctl --verbose --data {W} get ",
    "configctl --data {W} reset R",
    "configctl --data {E} list --",
    "configctl --data {W} watch Detail ",
};

std::string substitute(std::string line, const two_games& games)
{
    for (const auto& [mark, dir] :
         {std::pair<std::string, std::string>{"{E}", games.example.data}, {"{W}", games.worked.data}}) {
        for (std::size_t at; (at = line.find(mark)) != std::string::npos;)
            line.replace(at, mark.size(), dir);
    }
    return line;
}

// The directory of the configctl under test, which each script puts first on PATH.
std::string program_dir()
{
    const std::string program = CONFIGCTL;
    return program.substr(0, program.rfind('/'));
}

std::string bash_script(const two_games& games)
{
    std::string script =
        "PATH='" + program_dir()
        + "':$PATH\n"
          "source '" COMPLETION_DIR "/configctl.bash'\n"
          "c() { COMP_LINE=$1; COMP_POINT=${#1}; _configctl; local IFS='|'; echo \"${COMPREPLY[*]}\"; }\n";
    for (const std::string& line : LINES)
        script += "c '" + substitute(line, games) + "'\n";
    return script;
}

// zsh's completion builtins work only inside a completion widget; compadd
// and _files are stood in for by functions that print what they are given.
std::string zsh_script(const two_games& games)
{
    std::string script =
        "path=('" + program_dir()
        + "' $path)\n"
          "compadd() { [[ $1 == -- ]] && shift; local m; for m; do [[ $m == ${PREFIX}* ]] && "
          "print -r -- \"$IPREFIX$m\"; "
          "done; }\n"
          "_files() { print -r -- \"(files $*)\"; }\n"
          "fpath=('" COMPLETION_DIR "' $fpath)\n"
          "autoload -Uz _configctl\n"
          "c() { words=(${(z)1}); [[ $1 == *' ' ]] && words+=(''); CURRENT=${#words}; "
          "PREFIX=${words[CURRENT]}; "
          "IPREFIX=; print -r -- ${(j:|:)${(f)\"$(_configctl)\"}}; }\n";
    for (const std::string& line : LINES)
        script += "c '" + substitute(line, games) + "'\n";
    return script;
}

std::string fish_script(const two_games& games)
{
    std::string script =
        "set -x PATH '" + program_dir() + "' $PATH\nsource '" COMPLETION_DIR "/configctl.fish'\n";
    for (const std::string& line : LINES)
        script += "complete -C'" + substitute(line, games) + "' | string split -f1 \\t | string join '|'\n";
    return script + "true\n";
}

// Runs the shell's script for LINES on two fresh games and compares its
// output, one line of candidates joined by '|' per completed line.
void expect_completions(const std::string& shell, const std::vector<std::string>& options,
                        std::string (*script)(const two_games&), const std::string& expected)
{
    if (access(shell.c_str(), X_OK) != 0)
        GTEST_SKIP() << shell << " is not installed (CI installs bash, zsh and fish)";
    two_games games;
    std::vector<std::string> argv = options;
    argv.push_back(script(games));
    child_result r = run_program(shell, argv, in_dir(games.example.root));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expected);
}

TEST(Completion, Bash)
{
    expect_completions(
        "/bin/bash", {"bash", "--norc", "-c"}, bash_script,
        "list|get|export|set|import|reset|check|watch|--data|--file|--wait|--verbose|--help|--version\n"
        "--data\n"
        "Resolution|Detail|Shadows|Sound|Music|--dry-run\n"
        "Resolution|Detail|--dry-run\n"
        "Detail\n"
        "low|medium|high|--dry-run\n"
        "medium\n" // bash takes the word apart at '=' and completes behind it
        "Music\n"
        "Resolution|Detail|--json\n"
        "Resolution\n"
        "--json\n"
        "Resolution|Detail|--json\n");
}

TEST(Completion, Zsh)
{
    expect_completions(
        "/usr/bin/zsh", {"zsh", "-f", "-c"}, zsh_script,
        "list|get|export|set|import|reset|check|watch|--data|--file|--wait|--verbose|--help|--version\n"
        "--data\n"
        "Resolution|Detail|Shadows|Sound|Music|--dry-run\n"
        "Resolution|Detail|--dry-run\n"
        "Detail\n"
        "low|medium|high|--dry-run\n"
        "Detail=medium\n"
        "Music\n"
        "Resolution|Detail|--json\n"
        "Resolution\n"
        "--json\n"
        "Resolution|Detail|--json\n");
}

TEST(Completion, Fish)
{
    // fish sorts what it offers, and offers options only for a word begun with '-'.
    expect_completions("/usr/bin/fish", {"fish", "--no-config", "-c"}, fish_script,
                       "check|export|get|import|list|reset|set|watch\n"
                       "--data\n"
                       "Detail|Music|Resolution|Shadows|Sound\n"
                       "Detail|Resolution\n"
                       "Detail\n"
                       "high|low|medium\n"
                       "Detail=medium\n"
                       "Music\n"
                       "Detail|Resolution\n"
                       "Resolution\n"
                       "--json\n"
                       "Detail|Resolution\n");
}

} // namespace
