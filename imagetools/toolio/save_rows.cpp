// Writing OUTPUT for the image tools: rows from their source into a PNG
// that replaces OUTPUT only once it is complete.
#include "toolio/tool_files.h"
#include "safefile/safefile.h"
#include "i18n/i18n.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <unistd.h>
#include <vector>

namespace {

// Rows handed on at a time: about 256 KiB of them, at least one.
constexpr size_t batch_bytes = 256 * 1024;

void report(const char* program, const char* path, int error)
{
    fprintf(stderr, "%s: %s: %s\n", program, path, strerror(error));
}

// libpng's line, then what the failed write met; or the layer's message.
void report_write_failure(const char* program, const char* path, const png_status& status)
{
    if (status.failure == png_failure::libpng) {
        fprintf(stderr, "libpng error: %s\n", status.message.c_str());
        report(program, path, status.error_number ? status.error_number : EIO);
    } else if (!status.message.empty()) {
        fprintf(stderr, "%s\n", status.message.c_str());
    }
}

// A stream over a copy of out's descriptor, so that closing the stream
// leaves the descriptor to safe_commit.
FILE* stream_for(const safe_file& out)
{
    int fd = dup(out.fd);
    if (fd < 0)
        return nullptr;
    FILE* stream = fdopen(fd, "wb");
    if (!stream)
        close(fd);
    return stream;
}

bool allocate(std::vector<unsigned char>& buffer, size_t bytes)
{
    try {
        buffer.resize(bytes);
        return true;
    } catch (const std::bad_alloc&) {
        fputs(_("Out of memory\n"), stderr);
        return false;
    }
}

// Reads the source to its end, its rows thrown away; false when it failed.
bool drain(const row_source& source, size_t row_bytes)
{
    std::vector<unsigned char> row;
    if (!allocate(row, row_bytes))
        return false;
    for (uint32_t y = 0; y < source.format.height; y++)
        if (!source.next(row.data(), 1))
            return false;
    return !source.finish || source.finish();
}

// Hands every row of source to writer; false when the source failed (it
// said why), else status tells how the writing went.
bool write_all(const row_source& source, size_t row_bytes, png_write_stream& writer, png_status& status)
{
    uint32_t batch =
        uint32_t(std::clamp<size_t>(batch_bytes / std::max<size_t>(row_bytes, 1), 1, source.format.height));
    std::vector<unsigned char> rows;
    if (!allocate(rows, batch * row_bytes))
        return false;
    for (uint32_t y = 0; y < source.format.height && status.ok(); y += batch) {
        uint32_t count = std::min(batch, source.format.height - y);
        if (!source.next(rows.data(), count))
            return false;
        status = png_write_rows(writer, rows.data(), count);
    }
    if (status.ok() && source.finish && !source.finish())
        return false;
    if (status.ok())
        status = png_close_write(writer);
    return true;
}

// Closes the finished stream and gives OUTPUT its new contents.
int commit(const char* program, const char* path, safe_file& out, file_ptr& stream)
{
    int error = ferror(stream.get()) ? EIO : 0;
    if (fclose(stream.release()) != 0 && !error)
        error = errno;
    if (error) {
        safe_discard(out);
        report(program, path, error);
        return 1;
    }
    if (!safe_commit(out)) {
        report(program, path, errno);
        return 1;
    }
    return 0;
}

} // namespace

int save_rows(const char* program, const char* path, const row_source& source, const deflate_plan& plan,
              row_filter filter)
{
    size_t row_bytes = 0;
    format_row_bytes(source.format, row_bytes);
    const std::string name = output_name(path);
    // "-" is written through descriptor 1, as /dev/stdout would be.
    const std::string target = strcmp(path, "-") == 0 ? "/dev/stdout" : path;
    safe_file out;
    file_ptr stream;
    if (!safe_open(target, out) || !(stream = file_ptr(stream_for(out)))) {
        int error = errno;
        safe_discard(out);
        if (drain(source, row_bytes))
            report(program, name.c_str(), error);
        return 1;
    }
    png_status status;
    bool source_ok;
    {
        png_write_stream writer;
        status = png_open_write(stream.get(), png_write_plan{source.format, plan, filter}, writer);
        source_ok = status.ok() ? write_all(source, row_bytes, writer, status) : drain(source, row_bytes);
    }
    if (!source_ok || !status.ok()) {
        stream.reset();
        safe_discard(out);
        if (source_ok)
            report_write_failure(program, name.c_str(), status);
        return 1;
    }
    return commit(program, name.c_str(), out, stream);
}

int save_png(const char* program, const char* path, const pixel_image& image, row_filter filter)
{
    uint32_t next_row = 0;
    row_source rows;
    rows.format = image.format;
    rows.next = [&](unsigned char* out, uint32_t count) {
        memcpy(out, image_row(image, next_row), size_t(count) * image.row_bytes);
        next_row += count;
        return true;
    };
    return save_rows(program, path, rows, default_write_plan(image.format).deflate, filter);
}
