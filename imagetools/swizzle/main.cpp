// swizzle INPUT OUTPUT PATTERN: rebuilds every pixel from a channel pattern.
#include "pngio/pngio.h"
#include "pngio/tool_files.h"
#include "swizzle/swizzle.h"

int main(int argc, char** argv)
{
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
