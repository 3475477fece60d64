// Group and choice names that a settings file gives the shell completions
// are offered as literal text, quoted where the shell would read them
// otherwise: typed at real interactive bash, zsh and fish on a
// pseudo-terminal, with the real configctl, nothing in them is run,
// expanded, split or globbed. A --data directory typed with quotes,
// backslashes or a leading ~ or ~user is taken as the shell would take it.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "install.h"
#include "pty_shell.h"

namespace {

// Names a shell would run, expand, split or glob if it read them as code,
// or that a terminal would take for a command (ESC); each is a group, and a
// choice of the group named q"uo'te.
const std::vector<std::string> HOSTILE = {"$(id>X)",  "`id>X`", "(id>X)", "*",   "~root",  "{a,b}",
                                          "q\"uo'te", "!x",     "-x",     "a:b", "e\x1bsc"};

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : " ") + name;
    return text;
}

std::string hostile_settings()
{
    return "<!--\n#groups " + joined(HOSTILE) + "\n#cat q\"uo'te " + joined(HOSTILE)
           + "\n#set q\"uo'te -x\n#endheader\n-->\n<!-- #-x -->\n<!-- #end -->\n";
}

// A game whose data directory is data and whose player's copy of the
// settings is in user.
void make_game(const std::string& data, const std::string& user, const std::string& settings)
{
    make_dirs(data);
    make_dirs(user);
    write_file(data + "/setup.config",
               "program_name Demo\nconfig_file settings.xml\ntemp_file settings.tmp\n");
    write_file(data + "/Version.txt", user + " 1.0\n");
    write_file(user + "/settings.xml", settings);
}

// The scratch tree: the hostile game in {H}, a plain one in a directory with
// a blank in the home directory, a directory named as no one should, and the
// empty directory the shells start in.
struct games {
    games()
    {
        make_game(root + "/hostile", root + "/players/hostile", hostile_settings());
        make_game(home + "/my game/data", root + "/players/plain", DETAIL_HIGH);
        make_dirs(root + "/dirs/a *$(id>X)");
        make_dirs(work);
        write_file(work + "/here", "");
    }
    temp_dir t;
    const std::string root = std::filesystem::canonical(t.path).string();
    const std::string home = root + "/home";
    const std::string work = root + "/work";
    const std::string transcript = root + "/transcript";
};

// ~USER followed by as many ".." as the user's home directory has parts: the
// file system's root spelled from that home directory.
std::string root_from_user_home()
{
    const passwd* user = getpwuid(getuid());
    std::string spelling = std::string("~") + user->pw_name;
    for (const auto& part : std::filesystem::path(user->pw_dir))
        if (part != "/")
            spelling += "/..";
    return spelling;
}

// The lines typed before TAB; {H} is the hostile game's data directory,
// {R} the scratch tree and {U} the file system's root as ~USER/../...
const std::vector<std::string> LINES = {
    "configctl --data {H} set ",
    "configctl --data {H} set q",
    "configctl --data {H} set q\\\"uo\\'te ",
    "configctl --data {H} set q\\\"uo\\'te=\\$",
    "configctl --data {H} set q\\\"uo\\'te \\`",
    "configctl --data {H} reset \\(",
    "configctl --data {H} get \\*",
    "configctl --data {H} set \\~",
    "configctl --data {H} set \\{",
    "configctl --data {H} set \\!",
    "configctl --data {H} set q\\\"uo\\'te -",
    "configctl --data {H} set q\\\"uo\\'te -x",
    "configctl --data {H} set a:",
    "configctl --data {H} set e",
    "configctl --data {H} set $'e\\E",
    "configctl --data {H} set 'q\"",
    "configctl --data {H} set q\\\"uo\\'te \"\\$",
    "configctl --data {H} set q\\\"uo\\'te \"!",
    "configctl --data {H} set q\\\"uo\\'te='`",
    "configctl --data {R}/dirs/a",
    "configctl --data {R}/home/my\\ game/data get ",
    "configctl --data '{R}/home/my game/data' get ",
    "configctl --data \"{R}/home/my game\"/data get ",
    "configctl --data ~/my\\ game/data get ",
    "configctl --data ~/'my game/data' get ",
    "configctl --data {U}{R}/home/my\\ game/data get ",
};

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

std::string typed(const std::string& line, const games& g)
{
    return replaced(replaced(replaced(line, "{H}", g.root + "/hostile"), "{U}", root_from_user_home()), "{R}",
                    g.root);
}

// How each shell is started and made ready by its start-up file ({RC},
// named rc), which also has it write down, into {T}, what the completion
// offers ("offered: " and the candidates joined by '|') and, on Ctrl-X
// Ctrl-B, the line as TAB left it ("line: [LINE]"), which it then clears.
// Nothing is typed before the shell has read the whole file ("line: []").
struct shell_setup {
    std::vector<std::string> argv; // argv[0] is the shell's path
    std::string rc;
    std::string rc_text;
};

const shell_setup BASH = {
    {"/bin/bash", "--rcfile", "{RC}", "--noprofile", "-i"},
    "bashrc",
    "source '" COMPLETION_DIR "/configctl.bash'\n"
    "_offered() { _configctl; local IFS='|'; echo \"offered: ${COMPREPLY[*]}\" >>{T}; }\n"
    "complete -F _offered configctl\n"
    "_dump() { echo \"line: [$READLINE_LINE]\" >>{T}; READLINE_LINE=; READLINE_POINT=0; }\n"
    "bind -x '\"\\C-x\\C-b\": _dump'\n"
    "echo 'line: []' >>{T}\n",
};

// Its start-up file is $ZDOTDIR/.zshrc; -d leaves out the system's. What
// file completion offers shows in the line alone: it offers each part of
// the path on its own.
const shell_setup ZSH = {
    {"/usr/bin/zsh", "-d", "-i"},
    ".zshrc",
    "fpath=('" COMPLETION_DIR "' $fpath)\n"
    "autoload -Uz compinit\n"
    "compinit -u -D\n"
    "compadd() {\n"
    "  local -a m\n"
    "  builtin compadd -O m \"$@\"\n"
    "  (($#m && !${funcstack[(I)_path_files]})) && print -r -- \"offered: ${(j:|:)m}\" >>{T}\n"
    "  builtin compadd \"$@\"\n"
    "}\n"
    "_dump() { print -r -- \"line: [$BUFFER]\" >>{T}; BUFFER=; }\n"
    "zle -N _dump\n"
    "bindkey '^X^B' _dump\n"
    "echo 'line: []' >>{T}\n",
};

// fish writes down what it offers (complete -C) on Ctrl-X Ctrl-O, typed before TAB.
const shell_setup FISH = {
    {"/usr/bin/fish", "--no-config", "-i", "-C", "source {RC}"},
    "config.fish",
    "source '" COMPLETION_DIR "/configctl.fish'\n"
    "function _offered\n"
    "  echo offered: (complete -C (commandline -c) | string split -f1 \\t | string join '|') >>{T}\n"
    "end\n"
    "function _dump; echo line: [(commandline)] >>{T}; commandline ''; end\n"
    "bind \\cx\\co _offered\n"
    "bind \\cx\\cb _dump\n"
    "echo 'line: []' >>{T}\n",
};

// Types each of LINES, TAB and Ctrl-X Ctrl-B at the shell and returns what
// it wrote down, with the paths written as in LINES and ESC as {ESC}.
std::string transcript_of(const shell_setup& shell, const games& g, bool offer_key)
{
    const std::string rc = g.root + "/rc/" + shell.rc;
    make_dirs(g.root + "/rc");
    write_file(rc, replaced(shell.rc_text, "{T}", "'" + g.transcript + "'"));
    std::vector<std::string> argv = shell.argv;
    for (std::string& arg : argv)
        arg = replaced(arg, "{RC}", rc);
    pty_shell s;
    start_pty_shell(s, argv,
                    {"PATH=" + std::filesystem::path(CONFIGCTL).parent_path().string() + ":/usr/bin:/bin",
                     "HOME=" + g.home, "ZDOTDIR=" + g.root + "/rc", "TERM=xterm", "LANG=C.UTF-8"},
                    g.work);
    if (!wait_for_lines(s, g.transcript, "line: ", 1, 30)) {
        ADD_FAILURE() << "the shell did not start\n" << s.screen;
        return "";
    }
    for (std::size_t i = 0; i < LINES.size(); ++i) {
        if (!wait_for_line_editor(s, 30)) {
            ADD_FAILURE() << "no line editor before " << LINES[i] << "\n" << s.screen;
            break;
        }
        type_keys(s, typed(LINES[i], g) + (offer_key ? "\x18\x0f" : "") + "\t\x18\x02");
        if (!wait_for_lines(s, g.transcript, "line: ", i + 2, 30)) {
            ADD_FAILURE() << "no line after " << LINES[i] << "\n" << s.screen;
            break;
        }
    }
    const std::string text = replaced(read_file(g.transcript), g.root + "/hostile", "{H}");
    return replaced(replaced(replaced(text, g.root, "{R}"), root_from_user_home(), "{U}"), "\x1b", "{ESC}");
}

void expect_transcript(const shell_setup& shell, bool offer_key, const std::string& expected)
{
    if (access(shell.argv[0].c_str(), X_OK) != 0)
        GTEST_SKIP() << shell.argv[0] << " is not installed (CI installs bash, zsh and fish)";
    if (const std::string why = why_no_pty(); !why.empty())
        GTEST_SKIP() << why;
    const passwd* user = getpwuid(getuid());
    if (user == nullptr || access(user->pw_dir, X_OK) != 0)
        GTEST_SKIP() << "user " << getuid() << " has no name or no home directory to spell ~USER with";
    games g;
    EXPECT_EQ(transcript_of(shell, g, offer_key), expected);
    // Nothing ran, and nothing was written where the shell works.
    EXPECT_EQ(dir_entries(g.work), std::vector<std::string>{"here"});
}

TEST(CompletionQuoting, Bash)
{
    expect_transcript(BASH, false, R"--(line: []
offered: \$\(id\>X\)|\`id\>X$'\140'|\(id\>X\)|\*|\~root|\{a\,b\}|q\"uo\'te|\!x|-- -x|a:b|e$'\033'sc|--dry-run
line: [configctl --data {H} set ]
offered: q\"uo\'te
line: [configctl --data {H} set q\"uo\'te ]
offered: \$\(id\>X\)|\`id\>X$'\140'|\(id\>X\)|\*|\~root|\{a\,b\}|q\"uo\'te|\!x|-- -x|a:b|e$'\033'sc|--dry-run
line: [configctl --data {H} set q\"uo\'te ]
offered: \$\(id\>X\)
line: [configctl --data {H} set q\"uo\'te=\$\(id\>X\) ]
offered: \`id\>X$'\140'
line: [configctl --data {H} set q\"uo\'te \`id\>X$'\140' ]
offered: \(id\>X\)
line: [configctl --data {H} reset \(id\>X\) ]
offered: \*
line: [configctl --data {H} get \* ]
offered: \~root
line: [configctl --data {H} set \~root ]
offered: \{a\,b\}
line: [configctl --data {H} set \{a\,b\} ]
offered: \!x
line: [configctl --data {H} set \!x ]
offered: -- -x|--dry-run
line: [configctl --data {H} set q\"uo\'te --]
offered: -- -x
line: [configctl --data {H} set q\"uo\'te -- -x ]
offered: b
line: [configctl --data {H} set a:b ]
offered: e$'\033'sc
line: [configctl --data {H} set e$'\033'sc ]
offered: e\033sc
line: [configctl --data {H} set $'e\033sc' ]
offered: q"uo'\''te
line: [configctl --data {H} set 'q"uo'\''te' ]
offered: \$(id>X)
line: [configctl --data {H} set q\"uo\'te "\$(id>X)" ]
offered: ""\!"x
line: [configctl --data {H} set q\"uo\'te ""\!"x" ]
offered: `id>X`
line: [configctl --data {H} set q\"uo\'te='`id>X`' ]
offered: {R}/dirs/a *$(id>X)
line: [configctl --data {R}/dirs/a\ \*\$\(id\>X\)/]
offered: Resolution|Detail|--json
line: [configctl --data {R}/home/my\ game/data get ]
offered: Resolution|Detail|--json
line: [configctl --data '{R}/home/my game/data' get ]
offered: Resolution|Detail|--json
line: [configctl --data "{R}/home/my game"/data get ]
offered: Resolution|Detail|--json
line: [configctl --data ~/my\ game/data get ]
offered: Resolution|Detail|--json
line: [configctl --data ~/'my game/data' get ]
offered: Resolution|Detail|--json
line: [configctl --data {U}{R}/home/my\ game/data get ]
)--");
}

TEST(CompletionQuoting, Zsh)
{
    expect_transcript(ZSH, false, R"--(line: []
offered: $(id>X)|`id>X`|(id>X)|*|~root|{a,b}|q"uo'te|!x|a:b|e{ESC}sc
offered: -x
offered: --dry-run
line: [configctl --data {H} set ]
offered: q"uo'te
line: [configctl --data {H} set q\"uo\'te ]
offered: $(id>X)|`id>X`|(id>X)|*|~root|{a,b}|q"uo'te|!x|a:b|e{ESC}sc
offered: -x
offered: --dry-run
line: [configctl --data {H} set q\"uo\'te ]
offered: $(id>X)
line: [configctl --data {H} set q\"uo\'te=\$\(id\>X\) ]
offered: `id>X`
line: [configctl --data {H} set q\"uo\'te \`id\>X\` ]
offered: (id>X)
line: [configctl --data {H} reset \(id\>X\) ]
offered: *
line: [configctl --data {H} get \* ]
offered: ~root
line: [configctl --data {H} set \~root ]
offered: {a,b}
line: [configctl --data {H} set \{a,b\} ]
offered: !x
line: [configctl --data {H} set \!x ]
offered: -x
offered: --dry-run
line: [configctl --data {H} set q\"uo\'te --]
offered: -x
line: [configctl --data {H} set q\"uo\'te -- -x ]
offered: a:b
line: [configctl --data {H} set a:b ]
offered: e{ESC}sc
line: [configctl --data {H} set e$'\033'sc ]
line: [configctl --data {H} set $'e\E]
offered: q"uo'te
line: [configctl --data {H} set 'q"uo'\''te' ]
offered: $(id>X)
line: [configctl --data {H} set q\"uo\'te "\$(id>X)" ]
offered: !x
line: [configctl --data {H} set q\"uo\'te "\!x" ]
offered: `id>X`
line: [configctl --data {H} set q\"uo\'te=\`id\>X\` ]
line: [configctl --data {R}/dirs/a\ \*\$\(id\>X\)/]
offered: Resolution|Detail
offered: --json
line: [configctl --data {R}/home/my\ game/data get ]
offered: Resolution|Detail
offered: --json
line: [configctl --data '{R}/home/my game/data' get ]
offered: Resolution|Detail
offered: --json
line: [configctl --data "{R}/home/my game"/data get ]
offered: Resolution|Detail
offered: --json
line: [configctl --data ~/my\ game/data get ]
offered: Resolution|Detail
offered: --json
line: [configctl --data ~/'my game/data' get ]
offered: Resolution|Detail
offered: --json
line: [configctl --data {U}{R}/home/my\ game/data get ]
)--");
}

TEST(CompletionQuoting, Fish)
{
    expect_transcript(FISH, true, R"--(line: []
offered: !x|$(id>X)|(id>X)|*|a:b|q"uo'te|--|`id>X`|{a,b}|~root
line: [configctl --data {H} set ]
offered: q"uo'te
line: [configctl --data {H} set q\"uo\'te ]
offered: !x|$(id>X)|(id>X)|*|a:b|q"uo'te|--|`id>X`|{a,b}|~root
line: [configctl --data {H} set q\"uo\'te ]
offered: q"uo'te=$(id>X)
line: [configctl --data {H} set q\"uo\'te=\$\(id\>X\) ]
offered: `id>X`
line: [configctl --data {H} set q\"uo\'te \`id\>X` ]
offered: (id>X)
line: [configctl --data {H} reset \(id\>X\) ]
offered: *
line: [configctl --data {H} get \* ]
offered: ~root
line: [configctl --data {H} set \~root ]
offered: {a,b}
line: [configctl --data {H} set \{a,b\} ]
offered: !x
line: [configctl --data {H} set \!x ]
offered: --|--dry-run
line: [configctl --data {H} set q\"uo\'te --]
offered:
line: [configctl --data {H} set q\"uo\'te -x]
offered: a:b
line: [configctl --data {H} set a:b ]
offered: q"uo'te|--
line: [configctl --data {H} set e]
offered:
line: [configctl --data {H} set $'e\E]
offered: q"uo'te
line: [configctl --data {H} set 'q"uo\'te' ]
offered: $(id>X)
line: [configctl --data {H} set q\"uo\'te "\$(id>X)" ]
offered: !x
line: [configctl --data {H} set q\"uo\'te "!x" ]
offered: q"uo'te=`id>X`
line: [configctl --data {H} set q\"uo\'te='`id>X`' ]
offered: {R}/dirs/a *$(id>X)/
line: [configctl --data {R}/dirs/a\ \*\$\(id\>X\)/]
offered: Detail|Resolution
line: [configctl --data {R}/home/my\ game/data get ]
offered: Detail|Resolution
line: [configctl --data '{R}/home/my game/data' get ]
offered: Detail|Resolution
line: [configctl --data "{R}/home/my game"/data get ]
offered: Detail|Resolution
line: [configctl --data ~/my\ game/data get ]
offered: Detail|Resolution
line: [configctl --data ~/'my game/data' get ]
offered: Detail|Resolution
line: [configctl --data {U}{R}/home/my\ game/data get ]
)--");
}

} // namespace
