// The programs run in German (de_DE.UTF-8 made by the german_locale fixture,
// the catalogues of the build tree): their own texts translated, whole, and
// what scripts read or the game's files give as it is in every language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/german.h"
#include "testing/process.h"
#include "testing/testsupport.h"

namespace {

child_result in_german(const std::string& program, const std::vector<std::string>& argv,
                       const std::string& cwd, const std::string& stdin_file = "")
{
    run_options options = in_dir(cwd);
    options.env = german_environment();
    if (stdin_file.empty())
        return run_program(program, argv, options);
    std::vector<std::string> shell = {"/bin/sh", "-c", "exec \"$0\" \"$@\" <" + stdin_file, program};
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
    EXPECT_FALSE(file_exists(dir / "out.png"));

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
    write_file(data + "/setup.config", "program_name Demo\nsound on\n");
    write_file(data + "/Version.txt", ".demo 1.0\n");
    run_options options = in_dir(data);
    options.env = german_environment();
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

} // namespace
