// Runs launch on its own program path and prints where it left the process.
#include <unistd.h>

#include <cstdio>

#include "settings/datadir.h"
#include "launch/launch.h"

int main(int argc, char** argv)
{
    char empty[] = "";
    Launch(argc > 0 ? argv[0] : empty);
    char cwd[4096];
    std::printf("origpath=%s\ncwd=%s\n", origpath, getcwd(cwd, sizeof cwd) ? cwd : "?");
    return 0;
}
