// Reading the input and saving the result for the image tools.
#include "tool_files.h"
#include "output_file.h"
#include "pngio.h"

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

void report(const char* program, const char* path)
{
    fprintf(stderr, "%s: %s: %s\n", program, path, strerror(errno));
}

struct file_closer {
    void operator()(FILE* file) const { fclose(file); }
};
using file_ptr = std::unique_ptr<FILE, file_closer>;

} // namespace

bool load_png(const char* program, const char* path, input_image& image)
{
    file_ptr input(fopen(path, "rb"));
    if (!input) {
        report(program, path);
        return false;
    }
    image.pixels =
        ReadPNG(input.get(), image.width, image.height, image.bit_depth, image.color_type, image.rows);
    return true;
}

int save_png(const char* program, const char* path, unsigned char* pixels, uint32_t width, uint32_t height,
             int bit_depth, int alpha)
{
    output_file out;
    if (!open_output(path, out)) {
        report(program, path);
        free(pixels);
        return 1;
    }
    if (!WritePNG(out.stream, pixels, width, height, bit_depth, alpha)) {
        discard_output(out);
        free(pixels);
        return 1;
    }
    if (!commit_output(out)) {
        report(program, path);
        return 1;
    }
    return 0;
}
