// Reading INPUT for the image tools, and telling why it could not be read.
#include "toolio/pngio_shims.h"
#include "toolio/tool_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool is_dash(const char* path)
{
    return strcmp(path, "-") == 0;
}

// A stream of its own over standard input, so that closing it leaves
// descriptor 0 as it was. A closed one (taken up for writing at start)
// fails as reading it would.
FILE* open_standard_input()
{
    int flags = fcntl(STDIN_FILENO, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) == O_WRONLY) {
        errno = EBADF;
        return nullptr;
    }
    int fd = dup(STDIN_FILENO);
    if (fd < 0)
        return nullptr;
    FILE* stream = fdopen(fd, "rb");
    if (!stream)
        close(fd);
    return stream;
}

// Whether libpng's message is about memory it could not have, not the file.
bool about_memory(const std::string& message)
{
    return message == "Out of memory" || message.find("insufficient memory") != std::string::npos;
}

} // namespace

std::string input_name(const char* path)
{
    return is_dash(path) ? "standard input" : path;
}

std::string output_name(const char* path)
{
    return is_dash(path) ? "standard output" : path;
}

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

std::string read_failure_reason(const png_status& status)
{
    if (status.error_number != 0)
        return strerror(status.error_number);
    if (status.failure == png_failure::not_png)
        return status.message;
    if (status.failure != png_failure::libpng || about_memory(status.message))
        return "";
    return status.in_signature ? "not a PNG file" : "damaged or cut short";
}

void report_source_failure(const png_source& source, const png_status& status)
{
    if (status.failure != png_failure::not_png)
        report_read_failure(status);
    const std::string reason = read_failure_reason(status);
    if (!reason.empty())
        fprintf(stderr, "%s: %s: %s\n", source.program, source.name.c_str(), reason.c_str());
}

bool open_source(const char* program, const char* path, const png_read_options& options, png_source& source)
{
    source.program = program;
    source.name = input_name(path);
    source.file.reset(is_dash(path) ? open_standard_input() : fopen(path, "rb"));
    if (!source.file) {
        fprintf(stderr, "%s: %s: %s\n", program, source.name.c_str(), strerror(errno));
        return false;
    }
    png_status status = png_open_read(source.file.get(), options, source.stream, source.format);
    if (!status.ok())
        report_source_failure(source, status);
    return status.ok();
}

bool read_rest(png_source& source, pixel_image& image)
{
    png_status status = png_read_all(source.stream, image);
    if (status.ok())
        status = png_close_read(source.stream);
    if (!status.ok())
        report_source_failure(source, status);
    return status.ok();
}

bool load_png(const char* program, const char* path, const png_read_options& options, pixel_image& image)
{
    png_source source;
    return open_source(program, path, options, source) && read_rest(source, image);
}
