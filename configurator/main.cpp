// Entry point of the configurator: launch, then the start sequence.
#include "cli/stdstreams.h"
#include "launch/launch.h"
#include "start.h"

int main(int argc, char** argv)
{
    // A closed standard descriptor must not become the settings file.
    open_missing_std_fds();
    // An empty argument vector is possible through exec; it reads as a bare name.
    char empty[] = "";
    Launch(argc > 0 && argv[0] != nullptr ? argv[0] : empty);
    Start(&argc, &argv);
    return 0;
}
