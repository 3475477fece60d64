// make_normalmap OUTPUT [SIZE]: writes a SIZE x SIZE example normal map
// (256 by default), as kept in examples/normalmap.png.
#include "normalmap_gen.h"
#include "toolio/tool_files.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        fputs("usage: make_normalmap OUTPUT [SIZE]\n", stderr);
        return 2;
    }
    long size = argc == 3 ? strtol(argv[2], nullptr, 10) : 256;
    if (size < 1 || size > 32768) {
        fprintf(stderr, "make_normalmap: size must be 1 to 32768: %s\n", argv[2]);
        return 2;
    }
    pixel_image image;
    if (!make_normal_map(uint32_t(size), uint32_t(size), 1, image))
        return 1;
    return save_png("make_normalmap", argv[1], image);
}
