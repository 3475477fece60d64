// Reading the input and saving the result for the image tools.
#include "pngio/tool_files.h"
#include "pngio/pngio.h"
#include "safefile/safefile.h"
#include "pngio/writepng_plan.h"

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

// Loads a PNG through a self-closing stream, and saves one by writing to a safe_file that is
// committed only after the stream has closed without error. The save functions all lead to
// save_png_format. This helper prints errno, so it must run before any call that could change it.
void report(const char* program, const char* path)
{
    fprintf(stderr, "%s: %s: %s\n", program, path, strerror(errno));
}

struct file_closer {
    void operator()(FILE* file) const { fclose(file); }
};
using file_ptr = std::unique_ptr<FILE, file_closer>;

} // namespace

bool load_png(const char* program, const char* path, decoded_image& image)
{
    file_ptr input(fopen(path, "rb"));
    if (!input) {
        report(program, path);
        return false;
    }
    ReadPNG(input.get(), image);
    return true;
}

namespace {

// A stream over a copy of out's descriptor, so that closing the stream
// leaves the descriptor to safe_commit.
FILE* stream_for(const safe_file& out)
{
    int fd = dup(out.fd);
    if (fd < 0)
        return nullptr;
    // On success the stream owns fd and closes it; on failure fd is still ours to close.
    FILE* stream = fdopen(fd, "wb");
    if (!stream)
        close(fd);
    return stream;
}

} // namespace

int save_png(const char* program, const char* path, unsigned char* pixels, uint32_t width, uint32_t height,
             int bit_depth, int alpha)
{
    return save_png_with_plan(program, path, pixels, width, height, bit_depth, alpha, default_deflate_plan());
}

int save_png_with_plan(const char* program, const char* path, unsigned char* pixels, uint32_t width,
                       uint32_t height, int bit_depth, int alpha, const deflate_plan& plan)
{
    return save_png_format(program, path, pixels, width, height, bit_depth,
                           alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, plan);
}

// Consumes pixels on every path: WritePNGFormat frees them when it succeeds, and the failure
// branches up to that point free them here. Later branches must not free them again.
int save_png_format(const char* program, const char* path, unsigned char* pixels, uint32_t width,
                    uint32_t height, int bit_depth, int color_type, const deflate_plan& plan)
{
    safe_file out;
    file_ptr stream;
    if (!safe_open(path, out) || !(stream = file_ptr(stream_for(out)))) {
        report(program, path);
        safe_discard(out);
        free(pixels);
        return 1;
    }
    if (!WritePNGFormat(stream.get(), pixels, width, height, bit_depth, color_type, plan)) {
        // The stream's duplicate descriptor is closed before the output is discarded.
        stream.reset();
        safe_discard(out);
        free(pixels);
        return 1;
    }
    // A stream error seen here may have left errno stale, so EIO stands in for it.
    int error = ferror(stream.get()) ? EIO : 0;
    // fclose flushes the last buffered bytes, so it can fail even when every earlier write
    // succeeded. release keeps file_ptr from closing the stream twice, and an error already found
    // takes precedence.
    if (fclose(stream.release()) != 0 && !error)
        error = errno;
    if (error) {
        safe_discard(out);
        // Restores the saved reason, since safe_discard may have changed errno.
        errno = error;
        report(program, path);
        return 1;
    }
    if (!safe_commit(out)) {
        report(program, path);
        return 1;
    }
    return 0;
}
