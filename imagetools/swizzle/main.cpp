// swizzle INPUT OUTPUT PATTERN: rebuilds every pixel from a channel pattern;
// swizzle --version prints the release number.
#include "pngio/pngio.h"
#include "pngio/tool_files.h"
#include "swizzle/swizzle.h"
#include "version.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 2 && strcmp(argv[1], "--version") == 0) {
        printf("swizzle %s\n", LC_VERSION);
        // A full disk or a closed pipe is a failure here as anywhere else.
        if (fflush(stdout) != 0) {
            fprintf(stderr, "swizzle: standard output: %s\n", strerror(errno));
            return 1;
        }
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
