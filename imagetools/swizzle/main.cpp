// swizzle INPUT OUTPUT PATTERN: rebuilds every pixel from a channel pattern.
#include "image_size.h"
#include "pngio.h"
#include "swizzle.h"
#include "tool_files.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 4) {
        fputs("usage: swizzle INPUT OUTPUT PATTERN\n", stderr);
        return 2;
    }
    uint32_t width, height;
    int bit_depth, color_type;
    unsigned char** rows;
    unsigned char* pixels;
    check_png_signature = true;
    {
        file_ptr input = open_input("swizzle", argv[1]);
        if (!input)
            return 1;
        pixels = ReadPNG(input.get(), width, height, bit_depth, color_type, rows);
    }
    int alpha = color_type & PNG_HAS_ALPHA;
    auto out = static_cast<unsigned char*>(alloc_image(width, height, 4));
    if (out) {
        // A pattern shorter than four letters is padded with NULs (source red).
        pattern_codes pattern = {};
        for (size_t i = 0; i < sizeof pattern && argv[3][i] != '\0'; i++)
            pattern[i] = argv[3][i];
        convert_pattern(pattern);
        ModifyImage(width, height, bit_depth, alpha, rows, out, pattern);
    }
    free(rows);
    free(pixels);
    if (!out)
        return 1;
    return save_png("swizzle", argv[2], out, width, height, bit_depth, alpha);
}
