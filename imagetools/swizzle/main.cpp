// swizzle INPUT OUTPUT PATTERN: rebuilds every pixel from a channel pattern;
// swizzle --version prints the release number.
#include "image_size.h"
#include "pngio.h"
#include "swizzle.h"
#include "tool_files.h"
#include "version.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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
    input_image in;
    if (!load_png("swizzle", argv[1], in))
        return 1;
    int alpha = in.color_type & PNG_HAS_ALPHA;
    auto out = static_cast<unsigned char*>(alloc_image(in.width, in.height, 4));
    if (out) {
        // A pattern shorter than four letters is padded with NULs (source red).
        pattern_codes pattern = {};
        for (size_t i = 0; i < sizeof pattern && argv[3][i] != '\0'; i++)
            pattern[i] = argv[3][i];
        convert_pattern(pattern);
        ModifyImage(in.width, in.height, in.bit_depth, alpha, in.rows, out, pattern);
    }
    free(in.rows);
    free(in.pixels);
    if (!out)
        return 1;
    return save_png("swizzle", argv[2], out, in.width, in.height, in.bit_depth, alpha);
}
