// Entry point of the configurator: launch, then the start sequence.
#include "cli/stdstreams.h"
#include "launch/launch.h"
#include "settings/fatal.h"
#include "start.h"
#include "window/window.h"

int main(int argc, char** argv)
{
    // A closed standard descriptor must not become the settings file.
    open_missing_std_fds();
    // Started from the desktop's menu: fatal messages show in a dialog too.
    if (TakeDialogsOption(&argc, argv))
        FATAL_EXIT.show = ShowFatalDialog;
    // An empty argument vector is possible through exec; it reads as a bare name.
    char empty[] = "";
    Launch(argc > 0 && argv[0] != nullptr ? argv[0] : empty);
    Start(&argc, &argv);
    return 0;
}
