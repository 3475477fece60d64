// heightmap INPUT OUTPUT: turns a normal map into an RGBA height map;
// heightmap --version prints the release number.
#include "heightmap/heightmap.h"
#include "cli/stdstreams.h"
#include "pngio/pngio.h"
#include "pngio/tool_files.h"
#include "version.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    // Output that never reached its file ends the program with status 1.
    open_missing_std_fds();
    atexit([] {
        if (close_stdout("heightmap") != 0)
            _Exit(1);
    });
    if (argc == 2 && strcmp(argv[1], "--version") == 0) {
        printf("heightmap %s\n", LC_VERSION);
        return 0;
    }
    if (argc != 3) {
        fputs("usage: heightmap INPUT OUTPUT\n", stderr);
        return 2;
    }
    decoded_image image;
    if (!load_png("heightmap", argv[1], image) || !MakeHeightMap(image))
        return 1;
    return save_png("heightmap", argv[2], image.pixels, image.width, image.height, image.bit_depth,
                    image.color_type & PNG_HAS_ALPHA);
}
