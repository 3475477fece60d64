// bench_reference INPUT OUTPUT: the tools' decode and encode with no pixel
// work between, all on one thread and the whole image deflated as a single
// stream: the yardstick the benchmark measures the tools against.
#include "pngio/pngio.h"
#include "pngio/tool_files.h"

#include <cstdint>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        fputs("usage: bench_reference INPUT OUTPUT\n", stderr);
        return 2;
    }
    decoded_image in;
    if (!load_png("bench_reference", argv[1], in))
        return 1;
    free(in.rows);
    return save_png_with_plan("bench_reference", argv[2], in.pixels, in.width, in.height, in.bit_depth,
                              in.color_type & PNG_HAS_ALPHA, deflate_plan{1, SIZE_MAX});
}
