// Runs one pass of the rewriter in a process of its own, so that tests can run
// it as another user:
//   pass_probe DATA_DIR CONFIG_FILE TEMP_FILE ORIGCONFIG(0|1) MODE(1 disables, 2 enables) CATAGORY GROUP
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "settings/datadir.h"
#include "configurator/wrappers.h"
#include "rewrite/rewrite.h"
#include "settings/setupfile.h"

int main(int argc, char** argv)
{
    if (argc != 8) {
        std::fputs("usage: pass_probe DATA_DIR CONFIG_FILE TEMP_FILE ORIGCONFIG MODE CATAGORY GROUP\n",
                   stderr);
        return 2;
    }
    std::snprintf(origpath, ORIGPATH_SIZE, "%s", argv[1]);
    CONFIG.config_file = argv[2];
    CONFIG.temp_file = argv[3];
    origconfig = std::strcmp(argv[4], "1") == 0;
    Modconfig(std::strcmp(argv[5], "2") == 0 ? pass_mode::enable : pass_mode::disable, argv[6], argv[7]);
    return 0;
}
