// make_normalmap [--unit] OUTPUT [SIZE]: writes a SIZE x SIZE example
// normal map (256 by default): slope bytes, as kept in
// examples/normalmap.png, or with --unit a unit normal map of a brick
// wall, as kept in examples/normalmap_unit.png.
#include "normalmap_gen.h"
#include "toolio/tool_files.h"

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    const bool unit = argc > 1 && strcmp(argv[1], "--unit") == 0;
    if (unit) {
        argc--;
        argv++;
    }
    if (argc < 2 || argc > 3) {
        fputs("usage: make_normalmap [--unit] OUTPUT [SIZE]\n", stderr);
        return 2;
    }
    long size = argc == 3 ? strtol(argv[2], nullptr, 10) : 256;
    if (size < 1 || size > 32768) {
        fprintf(stderr, "make_normalmap: size must be 1 to 32768: %s\n", argv[2]);
        return 2;
    }
    pixel_image image;
    if (!(unit ? make_unit_normal_map : make_normal_map)(uint32_t(size), uint32_t(size), 1, image))
        return 1;
    return save_png("make_normalmap", argv[1], image);
}
