// bench_reference INPUT OUTPUT: the tools' decode and encode with no pixel
// work between, the yardstick the benchmark measures them against.
#include "pngio.h"
#include "tool_files.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        fputs("usage: bench_reference INPUT OUTPUT\n", stderr);
        return 2;
    }
    uint32_t width, height;
    int bit_depth, color_type;
    unsigned char** rows;
    unsigned char* pixels;
    {
        file_ptr input = open_input("bench_reference", argv[1]);
        if (!input)
            return 1;
        pixels = ReadPNG(input.get(), width, height, bit_depth, color_type, rows);
    }
    free(rows);
    return save_png("bench_reference", argv[2], pixels, width, height, bit_depth,
                    color_type & PNG_HAS_ALPHA);
}
