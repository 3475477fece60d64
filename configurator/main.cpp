// Entry point of the configurator: launch, then the start sequence. Memory
// that runs out anywhere below ends the program here, with its message.
#include "cli/signals.h"
#include "cli/stdstreams.h"
#include "configurator/wrappers.h"
#include "i18n/i18n.h"
#include "launch/launch.h"
#include "settings/read_result.h"
#include "start.h"
#include "window/window.h"

#include <cstring>
#include <new>
#include <vector>

int main(int argc, char** argv)
{
    // A closed standard descriptor must not become the settings file.
    open_missing_std_fds();
    ignore_file_size_signal();
    // The window's texts in the user's language; GTK takes the rest of the locale.
    use_translations(translations_dir());
    // Started from the desktop's menu: fatal messages show in a dialog too.
    if (TakeDialogsOption(&argc, argv))
        fatal_dialog = ShowFatalDialog;
    // The search cuts the program path in place: it works on a copy, so the
    // command line that ps shows stays as it was. An empty argument vector is
    // possible through exec; it reads as a bare name.
    const char* given = argc > 0 && argv[0] != nullptr ? argv[0] : "";
    std::vector<char> program_path(given, given + std::strlen(given) + 1);
    try {
        Launch(program_path.data());
        Start(&argc, &argv);
    } catch (const memory_exhausted& e) {
        end_program(e.message);
    } catch (const std::bad_alloc&) {
        end_program(_("Out of memory\n"));
    }
    return 0;
}
