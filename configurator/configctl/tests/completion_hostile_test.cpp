// Hostile group and choice names through each shell's real completion on a
// pseudo-terminal, one shell session per set of shell options walking every
// name: what TAB inserted, what configctl was given when the line ran, that
// nothing ran or expanded, and that the shell is still there at the end.
// Within one shell every option set must give the same transcript.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "install.h"
#include "pty_shell.h"
#include "testing/testsupport.h"

namespace {

// A group with its choices, and what the user types: the start of the
// group's name, the group's name quoted whole (for GROUP=CHOICE) and the
// start of a choice; fish_* where fish needs other keys (empty: the same).
// Where that start fits two choices that differ first in bytes quoted alike
// the line is not run: zsh, as for file names, inserts the start of their
// quoting (a lone backslash, or $'\ left open).
struct hostile_row {
    // The name as raw bytes of the settings file. It may hold no blank or line feed, since
    // settings_text separates names with those.
    std::string group;
    // With one choice TAB can finish the word; with two it can only insert what they share. The
    // first choice of the g03 row is the whole start of its second, so completion stops there and
    // adds no blank.
    std::vector<std::string> choices;
    // These are keys and not names, so they carry the shell's quoting already. The quoted group
    // goes without the equals sign, which lines_of adds.
    std::string group_start, group_quoted, choice_start;
    std::string fish_group_start, fish_group_quoted;
    // False means one written line to wait for instead of two, and no argv line in the transcript.
    bool run = true;
};

// The rows are walked in this order, which is also the order of the expected transcripts, so a new
// row needs its lines in all three of them. The id commands would leave a file X or Y in the
// working directory if a shell ever ran them. The g12 row splits a literal because the hex escape
// would otherwise swallow the letter a after it. The g15 row types an opening single quote and
// leaves it open, to see completion go on inside it and close it.
const std::vector<hostile_row> ROWS = {
    {"g01$(id>X)", {"c01$(id>X)"}, "g01", "g01\\$\\(id\\>X\\)", "c01", "", ""},
    {"g02`id>Y`", {"c02`id>Y`"}, "g02", "g02\\`id\\>Y\\`", "c02", "", ""},
    {"g03!!", {"c03!!", "c03!!zz"}, "g03", "g03\\!\\!", "c03", "", ""},
    {"*", {"*"}, "\\*", "\\*", "\\*", "", ""},
    {"~root", {"~root"}, "\\~", "\\~root", "\\~", "", ""},
    {"{a,b}", {"c06{a,b}", "c06*"}, "\\{", "\\{a,b\\}", "c06", "", "", false},
    {"g07\"'", {"c07'\""}, "g07", "g07\\\"\\'", "c07", "", ""},
    {"-g08", {"-x"}, "-g", "-- -g08", "-", "-- -g", ""},
    {"g09a:b", {"c09a:b"}, "g09", "g09a:b", "c09", "", ""},
    {"g10\xff", {"c10\xc3"}, "g10", "g10$'\\377'", "c10", "", "g10\\xff"},
    {"g11\x1b[31m", {"c11\a"}, "g11", "g11$'\\e'\\[31m", "c11", "", "g11\\e\\[31m"},
    {"g12\tt",
     {"c12\x1b"
      "a",
      "c12\ab"},
     "g12",
     "g12$'\\t't",
     "c12",
     "",
     "g12\\tt",
     false},
    {"g13;x|y&(", {"c13("}, "g13", "g13\\;x\\|y\\&\\(", "c13", "", ""},
    {"g14\xc3\xa9", {"c14\xc3\xa9"}, "g14", "g14\xc3\xa9", "c14", "", ""},
    {"g15!!$x", {"c15!!$x"}, "g15", "'g15!!$x", "c15", "", ""},
};

// Only the names matter to completion, so the text has a header and nothing else: no #set lines
// and no blocks.
std::string settings_text()
{
    std::string text = "<!--\n#groups";
    // One blank before each name and none after the last, because two blanks in a row would
    // declare a group with an empty name.
    for (const hostile_row& row : ROWS)
        text += " " + row.group;
    text += "\n";
    for (const hostile_row& row : ROWS) {
        text += "#cat " + row.group;
        for (const std::string& choice : row.choices)
            text += " " + choice;
        text += "\n";
    }
    return text + "#endheader\n-->\n";
}

// Ctrl-X Ctrl-B writes the line down as "line: [LINE]" and leaves it.
const std::string DUMP = "\x18\x02";

// The keys of the two lines typed for a row: GROUP TAB CHOICE TAB, and
// GROUP=CHOICE TAB. Each line is written down, then run and written down
// again (empty) once the shell is back at its prompt, or else erased
// (Ctrl-U).
std::vector<std::string> lines_of(const hostile_row& row, bool fish)
{
    // {H} stands for the data directory until walk_rows types the keys, which keeps failure
    // messages the same from run to run.
    const std::string start = "configctl --data {H} set --dry-run ";
    // Only the row whose group begins with a dash has another start for fish: the plain dash
    // becomes two dashes, a blank and then the start of the name.
    const std::string group_start =
        fish && !row.fish_group_start.empty() ? row.fish_group_start : row.group_start;
    const std::string quoted =
        fish && !row.fish_group_quoted.empty() ? row.fish_group_quoted : row.group_quoted;
    // For a line that runs, the first dump records what TAB made of it and the second, an empty
    // line, proves that the prompt is back. The erasing key does the clearing where Enter is not
    // pressed, so that the next row starts on an empty line.
    const std::string end = DUMP + (row.run ? "\r" + DUMP : "\x15");
    // No blank is typed between the first TAB and the choice: completion has to add it after a
    // finished group. Where TAB inserts nothing the two starts run together, as g11c11 does in
    // fish's transcript.
    return {start + group_start + "\t" + row.choice_start + "\t" + end,
            start + quoted + "=" + row.choice_start + "\t" + end};
}

// The shells' start-up files: {T} is the transcript (also in the option
// set), {OPTIONS} the option set.
struct shell_kind {
    // Run by full path, which expect_walk also uses to see whether the shell is installed.
    std::vector<std::string> argv; // argv[0] is the shell's path; {RC} the start-up file
    // The file is written under this name in a directory of its own. For zsh it must be .zshrc,
    // since zsh looks that name up itself.
    std::string rc;                // its name
    std::string rc_text;
    // Chooses the fish_* keys of a row where they are not empty.
    bool fish;
};

// The dump function reads readline's own buffer, so the transcript shows the line as edited and
// not as drawn on the screen. The options come after the completion script is loaded, so they act
// on its functions when TAB is pressed and not on the loading. The last echo tells walk_rows that
// the start-up file was read to its end.
const shell_kind BASH = {
    {"/bin/bash", "--rcfile", "{RC}", "--noprofile", "-i"},
    "bashrc",
    "source '" COMPLETION_DIR "/configctl.bash'\n"
    "_dump() { printf 'line: [%s]\\n' \"$READLINE_LINE\" >>{T}; }\n"
    "bind -x '\"\\C-x\\C-b\": _dump'\n"
    "{OPTIONS}\n"
    "echo 'line: []' >>{T}\n",
    false,
};

// No argument names the start-up file, as zsh finds it through ZDOTDIR. The -d leaves out the
// system-wide start-up files, and compinit's -D keeps it from writing a cache file. print needs
// -r, or it would interpret the backslashes that the test is about.
const shell_kind ZSH = {
    {"/usr/bin/zsh", "-d", "-i"},
    ".zshrc",
    "fpath=('" COMPLETION_DIR "' $fpath)\n"
    "autoload -Uz compinit\n"
    "compinit -u -D\n"
    "_dump() { print -r -- \"line: [$BUFFER]\" >>{T}; }\n"
    "zle -N _dump\n"
    "bindkey '^X^B' _dump\n"
    "{OPTIONS}\n"
    "echo 'line: []' >>{T}\n",
    false,
};

// --no-config skips the usual start-up files, so the test's own is sourced by the -C command
// instead.
const shell_kind FISH = {
    {"/usr/bin/fish", "--no-config", "-i", "-C", "source {RC}"},
    "config.fish",
    "source '" COMPLETION_DIR "/configctl.fish'\n"
    "function _dump; printf 'line: [%s]\\n' (commandline) >>{T}; end\n"
    "bind \\cx\\cb _dump\n"
    "{OPTIONS}\n"
    "echo 'line: []' >>{T}\n",
    true,
};

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, because it would then be found forever.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// Bytes outside printable ASCII as {xHH}.
std::string visible(const std::string& text)
{
    static const char HEX[] = "0123456789abcdef";
    std::string out;
    // The bytes are taken as unsigned because a negative char would shift to a negative index.
    // Byte 0xff gives 15 for both digits and is shown as {xff}.
    for (unsigned char c : text) {
        // Line feeds stay, so the transcript can still be compared line by line.
        if (c == '\n' || (c >= 0x20 && c < 0x7f))
            out += static_cast<char>(c);
        else
            out += std::string("{x") + HEX[c >> 4] + HEX[c & 15] + "}";
    }
    return out;
}

// The scratch tree: the hostile game, a configctl on PATH that writes down
// what it is given in place of the real one (which answers the completions'
// listing), and the empty directory the shell works in. That configctl takes
// those words as the rows mean them is for its own tests.
struct hostile_game {
    // The paths declared below are ready before this body runs.
    hostile_game()
    {
        make_dirs(data);
        make_dirs(root + "/user");
        make_dirs(root + "/bin");
        make_dirs(home);
        make_dirs(work);
        write_file(data + "/setup.config",
                   "program_name Demo\nconfig_file settings.xml\ntemp_file settings.tmp\n");
        // Gives the path of the user directory made above, where the settings file goes.
        write_file(data + "/Version.txt", root + "/user 1.0\n");
        write_file(root + "/user/settings.xml", settings_text());
        // The file also serves as bait: an unquoted star in a command line would expand to here,
        // and the argv line would show it.
        write_file(work + "/here", "");
        const std::string shim = root + "/bin/configctl";
        // A call whose last word is --null is a completion asking for names and goes to the real
        // program with its arguments unchanged. Any other call is the typed line being run, and
        // its words are appended to the transcript. printf repeats its format for each word, so
        // every argument gets brackets of its own and a name split in two would show as two pairs.
        write_file(shim, "#!/bin/bash\n"
                         "[[ ${@: -1} == --null ]] && exec '" CONFIGCTL "' \"$@\"\n"
                         "{ printf 'argv'; printf ' [%s]' \"$@\"; echo; } >>'"
                             + transcript + "'\n");
        ::chmod(shim.c_str(), 0755);
    }
    // Must stay the first member: members are initialised in the order they are declared, and root
    // is made from this one.
    temp_dir t;
    // The canonical path has no symbolic links in it, so the data path that is typed and the one
    // replaced by {H} afterwards are the same string. canonical fails on a path that does not
    // exist, so the directory has to be there first.
    const std::string root = std::filesystem::canonical(t.path).string();
    const std::string data = root + "/hostile";
    const std::string home = root + "/home";
    // The shell's current directory, kept apart from the home directory and the transcript so that
    // a file appearing in it can only come from a line that went wrong.
    const std::string work = root + "/work";
    const std::string transcript = root + "/transcript";
};

std::size_t count_lines(const std::string& file, const std::string& start)
{
    // The line feed put in front lets the first line match like the others. A file that does not
    // exist yet counts as having no lines.
    const std::string text = "\n" + (file_exists(file) ? read_file(file) : "");
    std::size_t n = 0;
    for (std::size_t at = 0; (at = text.find("\n" + start, at)) != std::string::npos; ++at)
        ++n;
    return n;
}

// Walks every row in one session of the shell with the option set and
// compares the transcript, with the game's directory as {H} and odd bytes
// visible.
void walk_rows(const shell_kind& shell, const std::string& options, hostile_game& g,
               const std::string& expected)
{
    const std::string rc = g.root + "/rc/" + shell.rc;
    make_dirs(g.root + "/rc");
    // {OPTIONS} has to be filled in first, because an option set may itself contain {T}, as bash's
    // ERR trap does. The other way round that {T} would stay in the script.
    write_file(rc, replaced(replaced(shell.rc_text, "{OPTIONS}", options), "{T}", "'" + g.transcript + "'"));
    std::vector<std::string> argv = shell.argv;
    for (std::string& arg : argv)
        arg = replaced(arg, "{RC}", rc);
    pty_shell s;
    start_pty_shell(s, argv,
                    {"PATH=" + g.root + "/bin:/usr/bin:/bin", "HOME=" + g.home, "ZDOTDIR=" + g.root + "/rc",
                     "TERM=xterm", "LANG=C.UTF-8"},
                    g.work);
    // The start-up file writes one empty line entry at its end, so keys are typed only after the
    // completion and the dump key are set up.
    if (!wait_for_lines(s, g.transcript, "line: ", 1, 30)) {
        ADD_FAILURE() << "the shell did not start\n" << s.screen;
        return;
    }
    for (const hostile_row& row : ROWS) {
        for (const std::string& keys : lines_of(row, shell.fish)) {
            // Counted before the keys are sent, so the wait below is for the entries of this line
            // alone.
            const std::size_t before = count_lines(g.transcript, "line: ");
            // Keys sent between two prompts would meet the terminal's own line handling, where TAB
            // completes nothing.
            if (!wait_for_line_editor(s, 30)) {
                ADD_FAILURE() << "no line editor before " << visible(keys) << "\n" << visible(s.screen);
                return;
            }
            type_keys(s, replaced(keys, "{H}", g.data));
            // Two entries are due for a line that runs and one for a line that is erased. The argv
            // entry begins differently and is not counted. After a failure the walk stops, since
            // later keys would go to a shell in an unknown state.
            if (!wait_for_lines(s, g.transcript, "line: ", before + (row.run ? 2 : 1), 30)) {
                ADD_FAILURE() << "the shell is gone or hangs after " << visible(keys) << "\n"
                              << visible(s.screen);
                return;
            }
        }
    }
    // With WNOHANG, waitpid gives 0 while the child is still running and its process id once it
    // has ended. This catches a shell that wrote its last entry and then exited.
    EXPECT_EQ(waitpid(s.pid, nullptr, WNOHANG), 0) << "the shell ended";
    // The data path is turned back into {H} before the bytes are made visible, so the expected
    // text does not depend on the scratch directory.
    EXPECT_EQ(visible(replaced(read_file(g.transcript), g.data, "{H}")), expected)
        << "options: " << options << "\nscreen:\n"
        << visible(s.screen);
}

void expect_walk(const shell_kind& shell, const std::vector<std::string>& option_sets,
                 const std::string& expected)
{
    // A skip leaves this function only, so the tests that call it do nothing after the call.
    if (access(shell.argv[0].c_str(), X_OK) != 0)
        GTEST_SKIP() << shell.argv[0] << " is not installed (CI installs bash, zsh and fish)";
    if (const std::string why = why_no_pty(); !why.empty())
        GTEST_SKIP() << why;
    // The option sets try the scripts, which are the same in every build; a
    // sanitizer build, there for configctl's memory faults, walks the first.
    const std::size_t sets = loop_rounds(4) < 4 ? 1 : option_sets.size();
    // Takes the leading sets, so the first one should be the plain shell, and a list must hold at
    // least one set.
    for (const std::string& options :
         std::vector<std::string>(option_sets.begin(), option_sets.begin() + sets)) {
        // A fresh tree for each set, because the transcript is only ever appended to and is
        // compared whole.
        hostile_game g;
        walk_rows(shell, options, g, expected);
        // Nothing ran or was written where the shell works.
        EXPECT_EQ(dir_entries(g.work), std::vector<std::string>{"here"}) << "options: " << options;
    }
}

// Bash is walked with three sets: its defaults, strict options with unusual globbing and a changed
// IFS, and POSIX mode.
TEST(CompletionHostile, Bash)
{
    // Under set -e a failing command in the completion could end the shell, and the ERR trap would
    // put its own line into the transcript, so either would break the comparison. In the expected
    // text a word finished by TAB may be quoted differently from one typed whole: a final
    // backquote comes out as octal 140 and a final opening parenthesis as octal 050, while the
    // typed group keeps its backslash. The comma of the braces row gets a backslash only when
    // completion writes it.
    expect_walk(BASH,
                {"",
                 "set -euo pipefail -o errtrace; trap 'echo ERR trap >>{T}' ERR; "
                 "shopt -s failglob nullglob extglob nocasematch dotglob globstar; IFS=x",
                 "POSIXLY_CORRECT=1; set -o posix"},
                R"--(line: []
line: [configctl --data {H} set --dry-run g01\$\(id\>X\) c01\$\(id\>X\) ]
argv [--data] [{H}] [set] [--dry-run] [g01$(id>X)] [c01$(id>X)]
line: []
line: [configctl --data {H} set --dry-run g01\$\(id\>X\)=c01\$\(id\>X\) ]
argv [--data] [{H}] [set] [--dry-run] [g01$(id>X)=c01$(id>X)]
line: []
line: [configctl --data {H} set --dry-run g02\`id\>Y$'\140' c02\`id\>Y$'\140' ]
argv [--data] [{H}] [set] [--dry-run] [g02`id>Y`] [c02`id>Y`]
line: []
line: [configctl --data {H} set --dry-run g02\`id\>Y\`=c02\`id\>Y$'\140' ]
argv [--data] [{H}] [set] [--dry-run] [g02`id>Y`=c02`id>Y`]
line: []
line: [configctl --data {H} set --dry-run g03\!\! c03\!\!]
argv [--data] [{H}] [set] [--dry-run] [g03!!] [c03!!]
line: []
line: [configctl --data {H} set --dry-run g03\!\!=c03\!\!]
argv [--data] [{H}] [set] [--dry-run] [g03!!=c03!!]
line: []
line: [configctl --data {H} set --dry-run \* \* ]
argv [--data] [{H}] [set] [--dry-run] [*] [*]
line: []
line: [configctl --data {H} set --dry-run \*=\* ]
argv [--data] [{H}] [set] [--dry-run] [*=*]
line: []
line: [configctl --data {H} set --dry-run \~root \~root ]
argv [--data] [{H}] [set] [--dry-run] [~root] [~root]
line: []
line: [configctl --data {H} set --dry-run \~root=\~root ]
argv [--data] [{H}] [set] [--dry-run] [~root=~root]
line: []
line: [configctl --data {H} set --dry-run \{a\,b\} c06]
line: [configctl --data {H} set --dry-run \{a,b\}=c06]
line: [configctl --data {H} set --dry-run g07\"\' c07\'\" ]
argv [--data] [{H}] [set] [--dry-run] [g07"'] [c07'"]
line: []
line: [configctl --data {H} set --dry-run g07\"\'=c07\'\" ]
argv [--data] [{H}] [set] [--dry-run] [g07"'=c07'"]
line: []
line: [configctl --data {H} set --dry-run -- -g08 -x ]
argv [--data] [{H}] [set] [--dry-run] [--] [-g08] [-x]
line: []
line: [configctl --data {H} set --dry-run -- -g08=-x ]
argv [--data] [{H}] [set] [--dry-run] [--] [-g08=-x]
line: []
line: [configctl --data {H} set --dry-run g09a:b c09a:b ]
argv [--data] [{H}] [set] [--dry-run] [g09a:b] [c09a:b]
line: []
line: [configctl --data {H} set --dry-run g09a:b=c09a:b ]
argv [--data] [{H}] [set] [--dry-run] [g09a:b=c09a:b]
line: []
line: [configctl --data {H} set --dry-run g10{xff} c10{xc3} ]
argv [--data] [{H}] [set] [--dry-run] [g10{xff}] [c10{xc3}]
line: []
line: [configctl --data {H} set --dry-run g10$'\377'=c10{xc3} ]
argv [--data] [{H}] [set] [--dry-run] [g10{xff}=c10{xc3}]
line: []
line: [configctl --data {H} set --dry-run g11$'\033'\[31m c11$'\007' ]
argv [--data] [{H}] [set] [--dry-run] [g11{x1b}[31m] [c11{x07}]
line: []
line: [configctl --data {H} set --dry-run g11$'\e'\[31m=c11$'\007' ]
argv [--data] [{H}] [set] [--dry-run] [g11{x1b}[31m=c11{x07}]
line: []
line: [configctl --data {H} set --dry-run g12$'\011't c12]
line: [configctl --data {H} set --dry-run g12$'\t't=c12]
line: [configctl --data {H} set --dry-run g13\;x\|y\&$'\050' c13$'\050' ]
argv [--data] [{H}] [set] [--dry-run] [g13;x|y&(] [c13(]
line: []
line: [configctl --data {H} set --dry-run g13\;x\|y\&\(=c13$'\050' ]
argv [--data] [{H}] [set] [--dry-run] [g13;x|y&(=c13(]
line: []
line: [configctl --data {H} set --dry-run g14{xc3}{xa9} c14{xc3}{xa9} ]
argv [--data] [{H}] [set] [--dry-run] [g14{xc3}{xa9}] [c14{xc3}{xa9}]
line: []
line: [configctl --data {H} set --dry-run g14{xc3}{xa9}=c14{xc3}{xa9} ]
argv [--data] [{H}] [set] [--dry-run] [g14{xc3}{xa9}=c14{xc3}{xa9}]
line: []
line: [configctl --data {H} set --dry-run g15\!\!\$x c15\!\!\$x ]
argv [--data] [{H}] [set] [--dry-run] [g15!!$x] [c15!!$x]
line: []
line: [configctl --data {H} set --dry-run 'g15!!$x=c15!!$x' ]
argv [--data] [{H}] [set] [--dry-run] [g15!!$x=c15!!$x]
line: []
)--");
}

// The second set changes how zsh splits words, indexes arrays and expands parameters, all of which
// a completion function can trip over.
TEST(CompletionHostile, Zsh)
{
    // Bytes that are no part of UTF-8 are inserted as octal here, where bash puts them in raw. The
    // rows that are not run end in the start of a quoting: the two c06 choices go on with a quoted
    // brace and a quoted star and share the backslash, and the two c12 choices share the opening
    // of a dollar quote.
    expect_walk(
        ZSH,
        {"", "setopt ERR_EXIT NO_UNSET KSH_ARRAYS SH_WORD_SPLIT EXTENDED_GLOB GLOB_SUBST RC_EXPAND_PARAM"},
        R"--(line: []
line: [configctl --data {H} set --dry-run g01\$\(id\>X\) c01\$\(id\>X\) ]
argv [--data] [{H}] [set] [--dry-run] [g01$(id>X)] [c01$(id>X)]
line: []
line: [configctl --data {H} set --dry-run g01\$\(id\>X\)=c01\$\(id\>X\) ]
argv [--data] [{H}] [set] [--dry-run] [g01$(id>X)=c01$(id>X)]
line: []
line: [configctl --data {H} set --dry-run g02\`id\>Y\` c02\`id\>Y\` ]
argv [--data] [{H}] [set] [--dry-run] [g02`id>Y`] [c02`id>Y`]
line: []
line: [configctl --data {H} set --dry-run g02\`id\>Y\`=c02\`id\>Y\` ]
argv [--data] [{H}] [set] [--dry-run] [g02`id>Y`=c02`id>Y`]
line: []
line: [configctl --data {H} set --dry-run g03\!\! c03\!\!]
argv [--data] [{H}] [set] [--dry-run] [g03!!] [c03!!]
line: []
line: [configctl --data {H} set --dry-run g03\!\!=c03\!\!]
argv [--data] [{H}] [set] [--dry-run] [g03!!=c03!!]
line: []
line: [configctl --data {H} set --dry-run \* \* ]
argv [--data] [{H}] [set] [--dry-run] [*] [*]
line: []
line: [configctl --data {H} set --dry-run \*=\* ]
argv [--data] [{H}] [set] [--dry-run] [*=*]
line: []
line: [configctl --data {H} set --dry-run \~root \~root ]
argv [--data] [{H}] [set] [--dry-run] [~root] [~root]
line: []
line: [configctl --data {H} set --dry-run \~root=\~root ]
argv [--data] [{H}] [set] [--dry-run] [~root=~root]
line: []
line: [configctl --data {H} set --dry-run \{a,b\} c06\]
line: [configctl --data {H} set --dry-run \{a,b\}=c06\]
line: [configctl --data {H} set --dry-run g07\"\' c07\'\" ]
argv [--data] [{H}] [set] [--dry-run] [g07"'] [c07'"]
line: []
line: [configctl --data {H} set --dry-run g07\"\'=c07\'\" ]
argv [--data] [{H}] [set] [--dry-run] [g07"'=c07'"]
line: []
line: [configctl --data {H} set --dry-run -- -g08 -x ]
argv [--data] [{H}] [set] [--dry-run] [--] [-g08] [-x]
line: []
line: [configctl --data {H} set --dry-run -- -g08=-x ]
argv [--data] [{H}] [set] [--dry-run] [--] [-g08=-x]
line: []
line: [configctl --data {H} set --dry-run g09a:b c09a:b ]
argv [--data] [{H}] [set] [--dry-run] [g09a:b] [c09a:b]
line: []
line: [configctl --data {H} set --dry-run g09a:b=c09a:b ]
argv [--data] [{H}] [set] [--dry-run] [g09a:b=c09a:b]
line: []
line: [configctl --data {H} set --dry-run g10$'\377' c10$'\303' ]
argv [--data] [{H}] [set] [--dry-run] [g10{xff}] [c10{xc3}]
line: []
line: [configctl --data {H} set --dry-run g10$'\377'=c10$'\303' ]
argv [--data] [{H}] [set] [--dry-run] [g10{xff}=c10{xc3}]
line: []
line: [configctl --data {H} set --dry-run g11$'\033'\[31m c11$'\a' ]
argv [--data] [{H}] [set] [--dry-run] [g11{x1b}[31m] [c11{x07}]
line: []
line: [configctl --data {H} set --dry-run g11$'\033'\[31m=c11$'\a' ]
argv [--data] [{H}] [set] [--dry-run] [g11{x1b}[31m=c11{x07}]
line: []
line: [configctl --data {H} set --dry-run g12$'\t't c12$'\]
line: [configctl --data {H} set --dry-run g12$'\t't=c12$'\]
line: [configctl --data {H} set --dry-run g13\;x\|y\&\( c13\( ]
argv [--data] [{H}] [set] [--dry-run] [g13;x|y&(] [c13(]
line: []
line: [configctl --data {H} set --dry-run g13\;x\|y\&\(=c13\( ]
argv [--data] [{H}] [set] [--dry-run] [g13;x|y&(=c13(]
line: []
line: [configctl --data {H} set --dry-run g14{xc3}{xa9} c14{xc3}{xa9} ]
argv [--data] [{H}] [set] [--dry-run] [g14{xc3}{xa9}] [c14{xc3}{xa9}]
line: []
line: [configctl --data {H} set --dry-run g14{xc3}{xa9}=c14{xc3}{xa9} ]
argv [--data] [{H}] [set] [--dry-run] [g14{xc3}{xa9}=c14{xc3}{xa9}]
line: []
line: [configctl --data {H} set --dry-run g15\!\!\$x c15\!\!\$x ]
argv [--data] [{H}] [set] [--dry-run] [g15!!$x] [c15!!$x]
line: []
line: [configctl --data {H} set --dry-run 'g15!!$x=c15!!$x' ]
argv [--data] [{H}] [set] [--dry-run] [g15!!$x=c15!!$x]
line: []
)--");
}

// Fish is walked once, with its defaults.
TEST(CompletionHostile, Fish)
{
    // TAB adds nothing for the names with control characters, so g11 and c11 run together into one
    // word, which is then run and recorded as such. With the group typed whole, the choice stays
    // as the bare c11. A completed invalid byte is written with a capital X, while a typed one
    // keeps its small x. Backquotes and exclamation marks need no backslash in fish, and the argv
    // entries show that they arrive unchanged.
    expect_walk(FISH, {""}, R"--(line: []
line: [configctl --data {H} set --dry-run g01\$\(id\>X\) c01\$\(id\>X\) ]
argv [--data] [{H}] [set] [--dry-run] [g01$(id>X)] [c01$(id>X)]
line: []
line: [configctl --data {H} set --dry-run g01\$\(id\>X\)=c01\$\(id\>X\) ]
argv [--data] [{H}] [set] [--dry-run] [g01$(id>X)=c01$(id>X)]
line: []
line: [configctl --data {H} set --dry-run g02`id\>Y` c02`id\>Y` ]
argv [--data] [{H}] [set] [--dry-run] [g02`id>Y`] [c02`id>Y`]
line: []
line: [configctl --data {H} set --dry-run g02\`id\>Y\`=c02`id\>Y` ]
argv [--data] [{H}] [set] [--dry-run] [g02`id>Y`=c02`id>Y`]
line: []
line: [configctl --data {H} set --dry-run g03!! c03!!]
argv [--data] [{H}] [set] [--dry-run] [g03!!] [c03!!]
line: []
line: [configctl --data {H} set --dry-run g03\!\!=c03!!]
argv [--data] [{H}] [set] [--dry-run] [g03!!=c03!!]
line: []
line: [configctl --data {H} set --dry-run \* \* ]
argv [--data] [{H}] [set] [--dry-run] [*] [*]
line: []
line: [configctl --data {H} set --dry-run \*=\* ]
argv [--data] [{H}] [set] [--dry-run] [*=*]
line: []
line: [configctl --data {H} set --dry-run \~root \~root ]
argv [--data] [{H}] [set] [--dry-run] [~root] [~root]
line: []
line: [configctl --data {H} set --dry-run \~root=\~root ]
argv [--data] [{H}] [set] [--dry-run] [~root=~root]
line: []
line: [configctl --data {H} set --dry-run \{a,b\} c06]
line: [configctl --data {H} set --dry-run \{a,b\}=c06]
line: [configctl --data {H} set --dry-run g07\"\' c07\'\" ]
argv [--data] [{H}] [set] [--dry-run] [g07"'] [c07'"]
line: []
line: [configctl --data {H} set --dry-run g07\"\'=c07\'\" ]
argv [--data] [{H}] [set] [--dry-run] [g07"'=c07'"]
line: []
line: [configctl --data {H} set --dry-run -- -g08 -x ]
argv [--data] [{H}] [set] [--dry-run] [--] [-g08] [-x]
line: []
line: [configctl --data {H} set --dry-run -- -g08=-x ]
argv [--data] [{H}] [set] [--dry-run] [--] [-g08=-x]
line: []
line: [configctl --data {H} set --dry-run g09a:b c09a:b ]
argv [--data] [{H}] [set] [--dry-run] [g09a:b] [c09a:b]
line: []
line: [configctl --data {H} set --dry-run g09a:b=c09a:b ]
argv [--data] [{H}] [set] [--dry-run] [g09a:b=c09a:b]
line: []
line: [configctl --data {H} set --dry-run g10\Xff c10\Xc3 ]
argv [--data] [{H}] [set] [--dry-run] [g10{xff}] [c10{xc3}]
line: []
line: [configctl --data {H} set --dry-run g10\xff=c10\Xc3 ]
argv [--data] [{H}] [set] [--dry-run] [g10{xff}=c10{xc3}]
line: []
line: [configctl --data {H} set --dry-run g11c11]
argv [--data] [{H}] [set] [--dry-run] [g11c11]
line: []
line: [configctl --data {H} set --dry-run g11\e\[31m=c11]
argv [--data] [{H}] [set] [--dry-run] [g11{x1b}[31m=c11]
line: []
line: [configctl --data {H} set --dry-run g12c12]
line: [configctl --data {H} set --dry-run g12\tt=c12]
line: [configctl --data {H} set --dry-run g13\;x\|y\&\( c13\( ]
argv [--data] [{H}] [set] [--dry-run] [g13;x|y&(] [c13(]
line: []
line: [configctl --data {H} set --dry-run g13\;x\|y\&\(=c13\( ]
argv [--data] [{H}] [set] [--dry-run] [g13;x|y&(=c13(]
line: []
line: [configctl --data {H} set --dry-run g14{xc3}{xa9} c14{xc3}{xa9} ]
argv [--data] [{H}] [set] [--dry-run] [g14{xc3}{xa9}] [c14{xc3}{xa9}]
line: []
line: [configctl --data {H} set --dry-run g14{xc3}{xa9}=c14{xc3}{xa9} ]
argv [--data] [{H}] [set] [--dry-run] [g14{xc3}{xa9}=c14{xc3}{xa9}]
line: []
line: [configctl --data {H} set --dry-run g15!!\$x c15!!\$x ]
argv [--data] [{H}] [set] [--dry-run] [g15!!$x] [c15!!$x]
line: []
line: [configctl --data {H} set --dry-run 'g15!!$x=c15!!$x' ]
argv [--data] [{H}] [set] [--dry-run] [g15!!$x=c15!!$x]
line: []
)--");
}

} // namespace
