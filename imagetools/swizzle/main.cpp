// swizzle [OPTION]... INPUT OUTPUT PATTERN: rebuilds every pixel from a
// channel pattern; --version prints the release number, --help the options.
// Where OUTPUT is written in place or through a descriptor the whole source
// is read first, a plain one without libpng. Where OUTPUT is replaced by a
// new file, rows are read, rebuilt and written at once; from an interlaced
// source the whole of it is read first.
#include "cli/signals.h"
#include "cli/stdstreams.h"
#include "cli/usage.h"
#include "cli/version.h"
#include "i18n/i18n.h"
#include "swizzle/swizzle.h"
#include "toolio/tool_files.h"
#include "options.h"

#include <cstdio>
#include <cstdlib>

namespace {

const char* const program = "swizzle";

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
            report_source_failure(source, status);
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
            report_source_failure(source, status);
        return status.ok();
    };
    return save_rows(program, output, rows, default_write_plan(source.format).deflate, filter);
}

} // namespace

int main(int argc, char** argv)
{
    // Output that never reached its file ends the program with status 1.
    open_missing_std_fds();
    ignore_file_size_signal();
    use_translations(translations_dir());
    atexit([] {
        if (close_stdout("swizzle") != 0)
            _Exit(1);
    });
    swizzle_command command = ParseCommand(argc, argv);
    switch (command.kind) {
    case command_kind::version:
        return print_version(program);
    case command_kind::help:
        fputs(_(swizzle_usage), stdout);
        return 0;
    case command_kind::usage_error:
        return usage_error(program, command.error);
    case command_kind::run:
        break;
    }
    const char* const input = command.input.c_str();
    const char* const output = command.output.c_str();
    pattern_codes codes;
    pattern_from_letters(command.pattern.c_str(), sizeof codes, codes);
    png_read_options options;
    options.check_signature = true;
    if (!replaces_output(output)) {
        pixel_image image;
        if (!load_png(program, input, options, image))
            return 1;
        swizzle_image(image, codes);
        return save_png(program, output, image, command.filter);
    }
    png_source source;
    if (!open_source(program, input, options, source))
        return 1;
    if (png_read_interlaced(source.stream))
        return swizzle_whole(source, output, codes, command.filter);
    return swizzle_streaming(source, output, codes, command.filter);
}
