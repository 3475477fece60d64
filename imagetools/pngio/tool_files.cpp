// Opening the input and saving the result for the image tools.
#include "tool_files.h"
#include "output_file.h"
#include "pngio.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

void report(const char* program, const char* path)
{
    fprintf(stderr, "%s: %s: %s\n", program, path, strerror(errno));
}

}  // namespace

file_ptr open_input(const char* program, const char* path)
{
    file_ptr file(fopen(path, "rb"));
    if (!file)
        report(program, path);
    return file;
}

int save_png(const char* program, const char* path, unsigned char* pixels,
             uint32_t width, uint32_t height, int bit_depth, int alpha)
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
