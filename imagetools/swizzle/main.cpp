// swizzle INPUT OUTPUT PATTERN: rebuilds every pixel from a channel pattern;
// swizzle --version prints the release number.
#include "cli/stdstreams.h"
#include "pngio/pngio.h"
#include "pngio/tool_files.h"
#include "swizzle/swizzle.h"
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
        if (close_stdout("swizzle") != 0)
            _Exit(1);
    });
    if (argc == 2 && strcmp(argv[1], "--version") == 0) {
        printf("swizzle %s\n", LC_VERSION);
        return 0;
    }
    if (argc < 4) {
        fputs("usage: swizzle INPUT OUTPUT PATTERN\n", stderr);
        return 2;
    }
    check_png_signature = true;
    decoded_image image;
    if (!load_png("swizzle", argv[1], image) || !SwizzleImage(image, argv[3], sizeof(pattern_codes)))
        return 1;
    return save_png("swizzle", argv[2], image.pixels, image.width, image.height, image.bit_depth,
                    image.color_type & PNG_HAS_ALPHA);
}
