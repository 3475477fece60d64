// heightmap INPUT OUTPUT: turns a normal map into an RGBA height map;
// heightmap --version prints the release number.
#include "heightmap.h"
#include "image_size.h"
#include "pngio.h"
#include "tool_files.h"
#include "version.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 2 && strcmp(argv[1], "--version") == 0) {
        printf("heightmap %s\n", LC_VERSION);
        // A full disk or a closed pipe is a failure here as anywhere else.
        if (fflush(stdout) != 0) {
            fprintf(stderr, "heightmap: standard output: %s\n", strerror(errno));
            return 1;
        }
        return 0;
    }
    if (argc != 3) {
        fputs("usage: heightmap INPUT OUTPUT\n", stderr);
        return 2;
    }
    input_image in;
    if (!load_png("heightmap", argv[1], in))
        return 1;
    auto out = static_cast<unsigned char*>(alloc_image(in.width, in.height, 4));
    bool modified =
        out && ModifyImage(in.width, in.height, in.bit_depth, in.color_type & PNG_HAS_ALPHA, in.rows, out);
    free(in.rows);
    free(in.pixels);
    if (!modified) {
        free(out);
        return 1;
    }
    // The output is RGBA whatever the source: its alpha holds the source red.
    return save_png("heightmap", argv[2], out, in.width, in.height, in.bit_depth, PNG_HAS_ALPHA);
}
