// heightmap INPUT OUTPUT: turns a normal map into an RGBA height map.
#include "heightmap/heightmap.h"
#include "pngio/pngio.h"
#include "pngio/tool_files.h"

int main(int argc, char** argv)
{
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
