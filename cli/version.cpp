// The --version line of the programs, from the release number of the build.
#include "cli/version.h"

#include <cstdio>

#include "lumencrest_tools/version.h"

int print_version(const char* program)
{
    std::printf("%s %s\n", program, LC_VERSION);
    return 0;
}
