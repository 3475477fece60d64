// Entry point of the configurator: launch, then the start sequence. Memory
// that runs out anywhere below ends the program here, with its message.
#include "cli/stdstreams.h"
#include "configurator/wrappers.h"
#include "launch/launch.h"
#include "settings/read_result.h"
#include "start.h"
#include "window/window.h"

int main(int argc, char** argv)
{
    // A closed standard descriptor must not become the settings file.
    open_missing_std_fds();
    // Started from the desktop's menu: fatal messages show in a dialog too.
    if (TakeDialogsOption(&argc, argv))
        fatal_dialog = ShowFatalDialog;
    // An empty argument vector is possible through exec; it reads as a bare name.
    char empty[] = "";
    try {
        Launch(argc > 0 && argv[0] != nullptr ? argv[0] : empty);
        Start(&argc, &argv);
    } catch (const memory_exhausted& e) {
        end_program(e.message);
    }
    return 0;
}
