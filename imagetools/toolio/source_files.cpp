// Reading INPUT for the image tools, and telling why it could not be read.
#include "toolio/pngio_shims.h"
#include "toolio/tool_files.h"

#include <cerrno>
#include <cstring>

void report_read_failure(const png_status& status)
{
    if (status.failure == png_failure::libpng) {
        png_cexcept_error(nullptr, status.message.c_str());
        // The line libpng's own error handling prints after the tools' one.
        fprintf(stderr, "libpng error: %s\n", status.message.c_str());
    } else if (!status.message.empty()) {
        fprintf(stderr, "%s\n", status.message.c_str());
    }
}

bool open_source(const char* program, const char* path, const png_read_options& options, png_source& source)
{
    source.file.reset(fopen(path, "rb"));
    if (!source.file) {
        fprintf(stderr, "%s: %s: %s\n", program, path, strerror(errno));
        return false;
    }
    png_status status = png_open_read(source.file.get(), options, source.stream, source.format);
    if (!status.ok())
        report_read_failure(status);
    return status.ok();
}

bool read_rest(png_source& source, pixel_image& image)
{
    png_status status = png_read_all(source.stream, image);
    if (status.ok())
        status = png_close_read(source.stream);
    if (!status.ok())
        report_read_failure(status);
    return status.ok();
}

bool load_png(const char* program, const char* path, const png_read_options& options, pixel_image& image)
{
    png_source source;
    return open_source(program, path, options, source) && read_rest(source, image);
}
