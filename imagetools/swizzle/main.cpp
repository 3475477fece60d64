// swizzle INPUT OUTPUT PATTERN: rebuilds every pixel from a channel pattern.
#include "pngio/image_size.h"
#include "pngio/pngio.h"
#include "swizzle/swizzle.h"
#include "pngio/tool_files.h"

#include <cstdlib>

int main(int argc, char** argv)
{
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
