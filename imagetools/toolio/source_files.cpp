// Reading INPUT for the image tools, and telling why it could not be read.
#include "toolio/pngio_shims.h"
#include "toolio/tool_files.h"
#include "i18n/i18n.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Opens a PNG named on the command line, or standard input for "-", and turns each failure into
// lines on stderr. A source is filled in steps: the file is opened, a plain reader may take the
// image's bytes, and otherwise libpng reads the header and later the rows. Bytes the plain reader
// took stay in source.taken and are replayed to libpng, so the change of reader needs no seek and
// works on a pipe. The functions that open or read a source report their own failures, so a caller
// that gets false has nothing to print.
bool is_dash(const char* path)
{
    return strcmp(path, "-") == 0;
}

// A stream of its own over standard input, so that closing it leaves
// descriptor 0 as it was. A closed one (taken up for writing at start)
// fails as reading it would.
FILE* open_standard_input()
{
    // A closed descriptor gives -1 here and falls through to dup, which then fails and sets errno.
    int flags = fcntl(STDIN_FILENO, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) == O_WRONLY) {
        errno = EBADF;
        return nullptr;
    }
    int fd = dup(STDIN_FILENO);
    if (fd < 0)
        return nullptr;
    FILE* stream = fdopen(fd, "rb");
    // A failed fdopen takes no ownership of the duplicate, so it is closed here.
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
    return is_dash(path) ? _("standard input") : path;
}

std::string output_name(const char* path)
{
    return is_dash(path) ? _("standard output") : path;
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

// The order of the tests decides: a system error number wins over all else, so a libpng failure
// with EIO reads as strerror's text. An empty result means there is no reason to add to what
// report_read_failure prints.
std::string read_failure_reason(const png_status& status)
{
    if (status.error_number != 0)
        return strerror(status.error_number);
    if (status.failure == png_failure::not_png)
        return status.message;
    if (status.failure == png_failure::out_of_memory
        || (status.failure == png_failure::libpng && about_memory(status.message)))
        return _("out of memory");
    if (status.failure != png_failure::libpng)
        return "";
    return status.in_signature ? _("not a PNG file") : _("damaged or cut short");
}

void report_out_of_memory(const char* program, const char* path)
{
    fprintf(stderr, "%s: %s: %s\n", program, input_name(path).c_str(), _("out of memory"));
}

// A truncated file gives libpng's message twice and then "swizzle: in.png: damaged or cut short".
// A not_png message is itself the reason, so printing it first as well would show it twice.
void report_source_failure(const png_source& source, const png_status& status)
{
    // Running out of memory is named with the file, as any other reason.
    if (status.failure != png_failure::not_png && status.failure != png_failure::out_of_memory)
        report_read_failure(status);
    const std::string reason = read_failure_reason(status);
    if (!reason.empty())
        fprintf(stderr, "%s: %s: %s\n", source.program, source.name.c_str(), reason.c_str());
}

namespace {

bool open_file(const char* program, const char* path, png_source& source)
{
    source.program = program;
    source.name = input_name(path);
    source.file.reset(is_dash(path) ? open_standard_input() : fopen(path, "rb"));
    if (!source.file)
        fprintf(stderr, "%s: %s: %s\n", program, source.name.c_str(), strerror(errno));
    return source.file != nullptr;
}

// libpng reads the header, after whatever source.taken holds.
bool open_with_libpng(png_source& source, png_read_options options)
{
    try {
        options.replay = plain_replay(source.taken);
    } catch (const std::bad_alloc&) {
        fputs(_("Out of memory\n"), stderr);
        return false;
    }
    png_status status = png_open_read(source.file.get(), options, source.stream, source.format);
    if (!status.ok())
        report_source_failure(source, status);
    return status.ok();
}

} // namespace

bool open_source(const char* program, const char* path, const png_read_options& options, png_source& source)
{
    return open_file(program, path, source) && open_with_libpng(source, options);
}

// When plain comes back true, source.stream has not been opened: the caller must decode
// source.taken, or call reopen_with_libpng before read_rest.
bool open_plain_source(const char* program, const char* path, const png_read_options& options,
                       png_source& source, bool& plain)
{
    plain = false;
    if (!open_file(program, path, source))
        return false;
    if (read_plain_png(source.file.get(), source.taken)) {
        plain = true;
        source.format = source.taken.format;
        return true;
    }
    return open_with_libpng(source, options);
}

// The file stays open and is read on from where it stands.
bool reopen_with_libpng(png_source& source, const png_read_options& options)
{
    return open_with_libpng(source, options);
}

bool read_rest(png_source& source, pixel_image& image)
{
    png_status status = png_read_all(source.stream, image);
    // Closing can fail too, and its status then replaces the good one, so the read counts as
    // failed.
    if (status.ok())
        status = png_close_read(source.stream);
    if (!status.ok())
        report_source_failure(source, status);
    return status.ok();
}

bool load_png(const char* program, const char* path, const png_read_options& options, pixel_image& image)
{
    png_source source;
    bool plain;
    if (!open_plain_source(program, path, options, source, plain))
        return false;
    // If decode_plain refuses the bytes, the same source goes through libpng, which either reads
    // it or reports why not.
    if (plain && decode_plain(source.taken, image))
        return true;
    return (!plain || reopen_with_libpng(source, options)) && read_rest(source, image);
}
