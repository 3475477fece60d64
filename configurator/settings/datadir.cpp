// The data-directory buffer and the paths built from it.
#include "settings/datadir.h"

#include <unistd.h>

char origpath[ORIGPATH_SIZE];

void fill_origpath()
{
    // A failed query is not an error here: launch goes on with whatever the
    // buffer held, and only the terminator is guaranteed.
    [[maybe_unused]] const char* cwd = getcwd(origpath, ORIGPATH_SIZE - 1);
    origpath[ORIGPATH_SIZE - 1] = '\0';
}

std::string mangle_config(const std::string& name)
{
    return std::string(origpath) + "/" + name;
}
