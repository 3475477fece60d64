// The programs run in German (de_DE.UTF-8 made by the german_locale fixture,
// the catalogues of the build tree): their own texts translated, whole, and
// what scripts read or the game's files give as it is in every language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install.h"
#include "testing/german.h"
#include "testing/process.h"
#include "testing/testsupport.h"
#include "testing/worked_click.h"

namespace {

// Runs the image tools, the configurator and configctl as separate programs in a German
// environment and compares exit status and output with the exact text expected. in_german starts a
// tool directly, or through a shell when its standard input is to come from a file, while
// configctl_in puts the data directory ahead of the command and can leave the language alone for
// comparison. Each test makes its own temporary directory or install tree, so the files one test
// writes do not reach another.
child_result in_german(const std::string& program, const std::vector<std::string>& argv,
                       const std::string& cwd, const std::string& stdin_file = "")
{
    run_options options = in_dir(cwd);
    options.env = german_environment();
    if (stdin_file.empty())
        return run_program(program, argv, options);
    // With sh -c the word after the script becomes $0, so program is what exec starts, and the
    // quoted "$@" keeps each argument whole. Since exec replaces the shell, the status is the
    // tool's own. stdin_file goes into the script unquoted, so it has to be a plain name without
    // spaces or shell signs, relative to cwd.
    std::vector<std::string> shell = {"/bin/sh", "-c", "exec \"$0\" \"$@\" <" + stdin_file, program};
    // Leaves out argv[0], because exec passes the program's path in its place; argv must therefore
    // hold at least one element.
    shell.insert(shell.end(), argv.begin() + 1, argv.end());
    return run_program("/bin/sh", shell, options);
}

TEST(German, TheImageToolsSayItInGerman)
{
    temp_dir dir;
    write_file(dir / "notes.txt", "no image\n");
    child_result from_stdin = in_german(SWIZZLE, {"swizzle", "-", "out.png", "rgba"}, dir.path, "notes.txt");
    EXPECT_EQ(from_stdin.status, 1);
    EXPECT_EQ(from_stdin.err, "swizzle: Standardeingabe: keine PNG-Datei\n");
    child_result named = in_german(HEIGHTMAP, {"heightmap", "notes.txt", "out.png"}, dir.path);
    EXPECT_EQ(named.status, 1);
    // libpng's own words stay as libpng says them.
    EXPECT_EQ(named.err, "libpng error: Not a PNG file\nlibpng error: Not a PNG file\n"
                         "heightmap: notes.txt: keine PNG-Datei\n");
    // Both failing runs above name out.png, so this one check shows that neither left an output
    // file behind.
    EXPECT_FALSE(file_exists(dir / "out.png"));
    // Neither a.png nor b.png exists, yet the complaint is about the option: arguments are checked
    // before files are opened. A usage mistake ends with 2, where a bad input file ends with 1.
    child_result usage = in_german(HEIGHTMAP, {"heightmap", "--depth=7", "a.png", "b.png"}, dir.path);
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.err, "heightmap: ungültiges Argument »7« für »--depth«\n"
                         "»heightmap --help« liefert weitere Informationen.\n");

    child_result help = in_german(SWIZZLE, {"swizzle", "--help"}, dir.path);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, "Aufruf: swizzle [OPTION]... EINGABE AUSGABE MUSTER\n"
                        "Baut jedes Pixel von EINGABE nach MUSTER in AUSGABE neu; beide Dateien sind\n"
                        "PNG, wobei - für die Standardeingabe oder -ausgabe steht. Die Buchstaben von\n"
                        "MUSTER füllen der Reihe nach Rot, Grün, Blau und Alpha: r, g, b oder a kopiert\n"
                        "diesen Kanal der Quelle, R, G, B oder A kopiert ihn umgekehrt (255 minus ihn),\n"
                        "alles andere kopiert Rot.\n"
                        "  --filter=none|auto     none (die Vorgabe) speichert die Zeilen der Ausgabe,\n"
                        "                         wie sie sind; auto filtert jede Zeile für eine\n"
                        "                         kleinere Datei\n"
                        "  --help                 dies ausgeben und beenden\n"
                        "  --version              die Versionsnummer ausgeben und beenden\n");
    EXPECT_EQ(help.err, "");
}

// Where the configurator ends before it opens its window, its messages are
// German; the names setup.config gives stay as they are.
TEST(German, TheConfiguratorSaysWhyItCannotStart)
{
    temp_dir t;
    const std::string data = t / "data", home = t / "home";
    make_dirs(data);
    make_dirs(home);
    // Holds two mistakes: an unknown line and no config_file line. The first is only reported and
    // the run goes on; the second ends it, which is why both messages are expected, in this order.
    write_file(data + "/setup.config", "program_name Demo\nsound on\n");
    write_file(data + "/Version.txt", ".demo 1.0\n");
    run_options options = in_dir(data);
    options.env = german_environment();
    // Points the home directory into the temporary one, so the run does not depend on the real
    // home of whoever runs the tests.
    options.env.push_back("HOME=" + home);
    child_result r = run_program(CONFIGURATOR, {CONFIGURATOR}, options);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "Daten gefunden in " + data + "\n");
    EXPECT_EQ(r.err,
              "Unbekannte Zeile in der Konfigurationsdatei: sound on\n"
              "Schwerer Fehler. Name der Einstellungsdatei nicht gefunden. Was soll ich ohne eine "
              "Einstellungsdatei ändern?\n"
              "Um eine Einstellungsdatei anzugeben, fügen Sie setup.config die folgende Zeile hinzu (ohne "
              "die <>):\n"
              "config_file <Name der Einstellungsdatei>\n");
}

// configctl --data DATA in German or, for english, in the test's own locale.
child_result configctl_in(const install_tree& game, std::vector<std::string> args, bool german = true)
{
    // args is taken by value, so the words put in front do not change the caller's list. For
    // {"get", "Detail"} the program gets configctl --data DIR get Detail.
    args.insert(args.begin(), {"configctl", "--data", game.data});
    run_options options = in_dir(game.root);
    if (german)
        options.env = german_environment();
    return run_program(CONFIGCTL, args, options);
}

// Expected whole in two places: on standard output for --help, and on standard error after the
// message about an unknown option. Where a sentence is split over two literals, the first has no
// newline, so they join into one long line.
const char GERMAN_USAGE[] =
    "Aufruf: configctl [OPTIONEN] BEFEHL [ARGUMENTE]\n"
    "\n"
    "Befehle:\n"
    "  list [--json]                        jede Gruppe mit ihren Wahlen; * markiert die aktuelle\n"
    "  list --null                          die Namen für die Vervollständigung, je mit einem NUL-Byte\n"
    "  get GRUPPE [--json]                  die aktuelle Wahl der Gruppe\n"
    "  export [--json]                      die aktuelle Wahl jeder Gruppe, je eine Zeile GRUPPE WAHL\n"
    "  set GRUPPE WAHL [--dry-run]          die Gruppe auf die Wahl umschalten, wie ein Klick im Fenster\n"
    "  set GRUPPE=WAHL... [--dry-run]       mehrere Gruppen auf einmal umschalten, in einem Schreiben\n"
    "  import [DATEI|-] [--dry-run]         auf die Wahlen umschalten, die export ausgab, in einem "
    "Schreiben\n"
    "  reset [GRUPPE...] [--dry-run]        zurück zu den Wahlen, die die eigene Datei des Spiels setzt\n"
    "  check                                Fehler in der Einstellungsdatei melden\n"
    "  watch [GRUPPE...] [--json]           jede Änderung der aktuellen Wahlen ausgeben, wie export es tut\n"
    "\n"
    "Optionen:\n"
    "  --data VERZ      VERZ als Datenverzeichnis nehmen, statt danach zu suchen\n"
    "  --file EINST     diese Einstellungsdatei prüfen (nur mit check)\n"
    "  --wait SEKUNDEN  wie lange eine Änderung auf ein anderes Programm wartet, das die Datei schreibt\n"
    "                   (10; 0: gar nicht)\n"
    "  --verbose        auf der Standardfehlerausgabe sagen, welche Dateien benutzt werden\n"
    "  --json           JSON ausgeben\n"
    "  --dry-run        als vereinheitlichten Diff ausgeben, was sich ändern würde; nichts schreiben\n"
    "  --help           diese Hilfe ausgeben\n"
    "  --version        die Version ausgeben\n"
    "  --               Ende der Optionen: ein Wort dahinter darf mit '-' beginnen\n";

TEST(German, ConfigctlSaysItInGerman)
{
    install_tree game;
    const std::string file = game.user + "/settings.xml";
    child_result nosuch = configctl_in(game, {"set", "Detail", "nosuch"});
    EXPECT_EQ(nosuch.status, 1);
    EXPECT_EQ(nosuch.out, "");
    // The message names the settings file in the user's directory, so that is the file the command
    // looked in.
    EXPECT_EQ(nosuch.err, "configctl: keine Wahl 'nosuch' in der Gruppe 'Detail' von " + file + "\n");
    // A name that looks like a pattern's place is shown as it is.
    child_result hostile = configctl_in(game, {"set", "%1$s%s$(id)", "%n%%"});
    // The group is looked up before the choice, so only the group's name appears in the message.
    // It has to come out unchanged; if it were read as a pattern, its "%1$s" would be replaced.
    EXPECT_EQ(hostile.status, 1);
    EXPECT_EQ(hostile.err, "configctl: keine Gruppe '%1$s%s$(id)' in " + file + "\n");
    // Both failed commands above must have left the settings as they were.
    EXPECT_EQ(game.settings(), DETAIL_HIGH);

    // Counted texts in their plural forms.
    write_file(game.root + "/bad.txt", "Nope x\nDetail\n");
    child_result import = configctl_in(game, {"import", "bad.txt"});
    // Both bad lines are reported before the import gives up. The texts cover both forms of a
    // count: "1 Wort" in the singular for the line holding just "Detail", and "2 fehlerhafte
    // Zeilen" in the plural for the total.
    EXPECT_EQ(import.status, 1);
    EXPECT_EQ(import.err, "configctl: bad.txt:1: keine Gruppe 'Nope'\n"
                          "configctl: bad.txt:2: GRUPPE WAHL erwartet, 1 Wort gefunden\n"
                          "configctl: bad.txt: 2 fehlerhafte Zeilen; nichts wurde geändert\n");

    // check's lines keep the form editors read (FILE:LINE: error:), their words German.
    write_file(file, HEADER + "#set Detail ultra\n" + HEADER_END
                         + "<!-- #high -->\n<detail level='3'/>\n"
                           "<!-- #end -->\n</config>\n");
    child_result check = configctl_in(game, {"check"});
    EXPECT_EQ(check.status, 1);
    // The file sets 'ultra', which its group does not offer, and has a block for 'high' alone.
    // That gives three warnings for choices without a block and two errors: the unknown choice,
    // and an active block in a group with no current choice.
    EXPECT_EQ(check.out,
              file + ":3: warning: Wahl '640x480' hat keinen Block\n" + file
                  + ":3: warning: Wahl '800x600' hat keinen Block\n" + file
                  + ":4: warning: Wahl 'low' hat keinen Block\n" + file
                  + ":6: error: #set gibt 'ultra' an, was keine Wahl der Gruppe 'Detail' ist\n" + file
                  + ":11: error: der Block von 'high' ist aktiv, aber die Gruppe 'Detail' hat keine Wahl\n");
    // The total counts errors only: five lines were reported, three of them warnings.
    EXPECT_EQ(check.err, "configctl: " + file + " hat 2 Fehler\n");

    run_options german = in_dir(game.root);
    german.env = german_environment();
    // Calls run_program directly because configctl_in would add --data; the help has to work
    // without being given a data directory.
    child_result help = run_program(CONFIGCTL, {"configctl", "--help"}, german);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, GERMAN_USAGE);
    child_result usage = configctl_in(game, {"--nosuch"});
    EXPECT_EQ(usage.status, 2);
    // On a usage mistake the help goes to standard error, so a script that reads standard output
    // gets nothing it could take for a result.
    EXPECT_EQ(usage.out, "");
    EXPECT_EQ(usage.err, std::string("configctl: unbekannte Option --nosuch\n") + GERMAN_USAGE);
}

// What scripts and completions read, and the names and descriptions the
// game's file gives, are the same bytes in every language.
TEST(German, WhatScriptsReadStaysAsItIs)
{
    install_tree game;
    // Each entry only reads or has --dry-run, so all of them can run twice on one install tree and
    // still meet the same settings.
    const std::vector<std::vector<std::string>> commands = {{"list"},
                                                            {"list", "--json"},
                                                            {"list", "--null"},
                                                            {"get", "Detail"},
                                                            {"get", "Detail", "--json"},
                                                            {"export"},
                                                            {"export", "--json"},
                                                            {"set", "Detail", "low", "--dry-run"}};
    for (const std::vector<std::string>& command : commands) {
        child_result german = configctl_in(game, command);
        child_result english = configctl_in(game, command, false);
        EXPECT_EQ(german.status, 0) << command[0];
        // Without this check, two runs that both printed nothing would pass the comparison below.
        EXPECT_NE(german.out, "") << command[0];
        EXPECT_EQ(german.out, english.out) << command[0];
        // A warning in German would leave standard output equal and go unnoticed, so standard
        // error has to be empty as well.
        EXPECT_EQ(german.err, "") << command[0];
    }
    // Confirms that the set with --dry-run wrote nothing in either language.
    EXPECT_EQ(game.settings(), DETAIL_HIGH);
}

} // namespace
