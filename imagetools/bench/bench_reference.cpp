// bench_reference INPUT OUTPUT: the plain one-core round trip the benchmark
// measures the tools against: decode with libpng, swap red and blue, and
// encode with libpng as one unfiltered level-9 zlib stream.
#include "pngio/png_read.h"
#include "zlib_png.h"

#include <cstdio>
#include <utility>

int main(int argc, char** argv)
{
    if (argc != 3) {
        fputs("usage: bench_reference INPUT OUTPUT\n", stderr);
        return 2;
    }
    FILE* in = fopen(argv[1], "rb");
    pixel_image image;
    if (!in || !read_png(in, {}, image).ok()) {
        fputs("bench_reference: cannot read the input\n", stderr);
        return 1;
    }
    fclose(in);
    size_t channels = size_t(channels_of(image.format.color_type));
    for (uint32_t y = 0; y < image.format.height; y++) {
        unsigned char* row = image_row(image, y);
        for (uint32_t x = 0; x < image.format.width; x++)
            std::swap(row[x * channels], row[x * channels + 2]);
    }
    FILE* out = fopen(argv[2], "wb");
    bool written = out && write_zlib_png(out, image);
    return out && fclose(out) == 0 && written ? 0 : 1;
}
