// swizzle [--filter=none|auto] [--] INPUT OUTPUT PATTERN: rebuilds every
// pixel from a channel pattern; swizzle --version prints the release number.
// Options stand before INPUT, and -- ends them, as a pattern may begin with -.
// Where OUTPUT is written in place or through a descriptor the whole source
// is read first, a plain one without libpng. Where OUTPUT is replaced by
// a new file, rows are read, rebuilt and written at once; elsewhere the
// whole source is read first, so that a bad one never touches OUTPUT.
#include "cli/stdstreams.h"
#include "cli/version.h"
#include "swizzle/swizzle.h"
#include "toolio/tool_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const program = "swizzle";

// The options before the operands: where the operands start, or 0 when an
// option is unknown or its value is not one of its words.
int read_options(int argc, char** argv, row_filter& filter, bool& version)
{
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; i++) {
        if (strcmp(argv[i], "--") == 0)
            return i + 1;
        if (strcmp(argv[i], "--version") == 0)
            version = true;
        else if (strcmp(argv[i], "--filter=none") == 0)
            filter = row_filter::none;
        else if (strcmp(argv[i], "--filter=auto") == 0)
            filter = row_filter::automatic;
        else
            return 0;
    }
    return i;
}

void swizzle_image(pixel_image& image, const pattern_codes& codes)
{
    size_t bytes_per_pixel = size_t(channels_of(image.format.color_type));
    for (uint32_t y = 0; y < image.format.height; y++)
        swizzle_row(image_row(image, y), image_row(image, y), image.format.width, bytes_per_pixel, codes);
}

// An interlaced source, whose rows come only all at once.
int swizzle_whole(png_source& source, const char* output, const pattern_codes& codes, row_filter filter)
{
    pixel_image image;
    if (!read_rest(source, image))
        return 1;
    source = png_source{};
    swizzle_image(image, codes);
    return save_png(program, output, image, filter);
}

int swizzle_streaming(png_source& source, const char* output, const pattern_codes& codes, row_filter filter)
{
    size_t bytes_per_pixel = size_t(channels_of(source.format.color_type));
    size_t row_bytes = size_t(source.format.width) * bytes_per_pixel;
    row_source rows;
    rows.format = source.format;
    rows.next = [&](unsigned char* out, uint32_t count) {
        png_status status = png_read_rows(source.stream, out, count);
        if (!status.ok()) {
            report_read_failure(status);
            return false;
        }
        for (uint32_t i = 0; i < count; i++)
            swizzle_row(out + i * row_bytes, out + i * row_bytes, source.format.width, bytes_per_pixel,
                        codes);
        return true;
    };
    rows.finish = [&] {
        png_status status = png_close_read(source.stream);
        if (!status.ok())
            report_read_failure(status);
        return status.ok();
    };
    return save_rows(program, output, rows, default_write_plan(source.format).deflate, filter);
}

} // namespace

int main(int argc, char** argv)
{
    // Output that never reached its file ends the program with status 1.
    open_missing_std_fds();
    atexit([] {
        if (close_stdout("swizzle") != 0)
            _Exit(1);
    });
    row_filter filter = row_filter::none;
    bool version = false;
    const int first = read_options(argc, argv, filter, version);
    if (version && first == argc)
        return print_version(program);
    if (version || first == 0 || argc - first < 3) {
        fputs("usage: swizzle INPUT OUTPUT PATTERN\n", stderr);
        return 2;
    }
    const char* const input = argv[first];
    const char* const output = argv[first + 1];
    pattern_codes codes;
    pattern_from_letters(argv[first + 2], sizeof codes, codes);
    png_read_options options;
    options.check_signature = true;
    if (!replaces_output(output)) {
        pixel_image image;
        if (!load_png(program, input, options, image))
            return 1;
        swizzle_image(image, codes);
        return save_png(program, output, image, filter);
    }
    png_source source;
    if (!open_source(program, input, options, source))
        return 1;
    if (png_read_interlaced(source.stream))
        return swizzle_whole(source, output, codes, filter);
    return swizzle_streaming(source, output, codes, filter);
}
