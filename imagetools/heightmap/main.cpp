// heightmap INPUT OUTPUT: turns a normal map into an RGBA height map.
#include "heightmap.h"
#include "image_size.h"
#include "pngio.h"
#include "tool_files.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        fputs("usage: heightmap INPUT OUTPUT\n", stderr);
        return 2;
    }
    uint32_t width, height;
    int bit_depth, color_type;
    unsigned char** rows;
    unsigned char* pixels;
    {
        file_ptr input = open_input("heightmap", argv[1]);
        if (!input)
            return 1;
        pixels = ReadPNG(input.get(), width, height, bit_depth, color_type, rows);
    }
    auto out = static_cast<unsigned char*>(alloc_image(width, height, 4));
    bool modified = out && ModifyImage(width, height, bit_depth, color_type & PNG_HAS_ALPHA,
                                       rows, out);
    free(rows);
    free(pixels);
    if (!modified) {
        free(out);
        return 1;
    }
    // The output is RGBA whatever the source: its alpha holds the source red.
    return save_png("heightmap", argv[2], out, width, height, bit_depth, PNG_HAS_ALPHA);
}
