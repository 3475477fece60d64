// heightmap [OPTION]... INPUT OUTPUT: turns a normal map into a height map;
// --version prints the release number, --help the options. By default the
// source is integrated row by row as it is read, and OUTPUT written once the
// last row is in; the other methods and layouts take the whole source.
#include "heightmap/height_options.h"
#include "heightmap/heightmap.h"
#include "heightmap/plain_heights.h"
#include "cli/signals.h"
#include "cli/stdstreams.h"
#include "cli/usage.h"
#include "i18n/i18n.h"
#include "cli/version.h"
#include "decision_lines.h"
#include "height_failures.h"
#include "options.h"
#include "poisson_file.h"
#include "toolio/read_ahead.h"
#include "toolio/tool_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const program = "heightmap";

bool start_field(const char* input, const image_format& format, height_field& field)
{
    switch (start_height_field(format.width, format.height, field)) {
    case image_alloc::ok:
        return true;
    case image_alloc::too_large:
        report_read_failure(png_failed(png_failure::too_large, format.width, format.height));
        return false;
    default:
        report_out_of_memory(program, input);
        return false;
    }
}

// Integrates every row of source; false, the reason printed, when the
// source is bad or memory runs out. An interlaced source comes whole.
bool integrate_source(const char* input, png_source& source, height_field& field)
{
    size_t bytes_per_pixel = size_t(channels_of(source.format.color_type));
    if (png_read_interlaced(source.stream)) {
        pixel_image image;
        if (!read_rest(source, image) || !start_field(input, source.format, field))
            return false;
        for (uint32_t y = 0; y < source.format.height; y++)
            integrate_row(field, image_row(image, y), bytes_per_pixel);
        return true;
    }
    if (!start_field(input, source.format, field))
        return false;
    // Decoding, about three quarters of the reading, runs beside the
    // integration of the rows already decoded.
    return read_rows_ahead(source, [&](const unsigned char* rows, uint32_t count) {
        for (uint32_t i = 0; i < count; i++)
            integrate_row(field, rows + size_t(i) * field.width * bytes_per_pixel, bytes_per_pixel);
    });
}

// The heights of the whole source: a plain one inflated at once, any other
// row by row through libpng.
bool integrate_file(const char* input, png_source& source, height_field& field)
{
    bool plain;
    if (!open_plain_source(program, input, {}, source, plain))
        return false;
    if (plain) {
        switch (integrate_plain(source.taken, field)) {
        case plain_heights::done:
            return true;
        case plain_heights::too_large:
            report_read_failure(
                png_failed(png_failure::too_large, source.format.width, source.format.height));
            return false;
        case plain_heights::out_of_memory:
            report_out_of_memory(program, input);
            return false;
        case plain_heights::not_decoded:
            if (!reopen_with_libpng(source, {}))
                return false;
        }
    }
    return integrate_source(input, source, field);
}

int make_height_map(const char* input, const char* output, row_filter filter)
{
    png_source source;
    height_field field;
    if (!integrate_file(input, source, field))
        return 1;
    source = png_source{};
    uint32_t next_row = 0;
    row_source rows;
    rows.format = image_format{field.width, field.height, 8, 6};
    rows.next = [&](unsigned char* out, uint32_t count) {
        height_rows(field, next_row, count, out);
        next_row += count;
        return true;
    };
    return save_rows(program, output, rows, default_write_plan(rows.format).deflate, filter);
}

// The height map as options say, from the whole source; with verbose, what
// was decided from it told on standard error.
int make_height_map(const char* input, const char* output, const height_options& options, bool verbose)
{
    if (options.method == height_method::poisson)
        return make_poisson_map(program, input, output, options, verbose);
    pixel_image source, out;
    png_read_options reading;
    reading.keep_16 = keeps_16_bits(options);
    if (!load_png(program, input, reading, source))
        return 1;
    height_decisions decisions;
    height_status status = MakeHeightMap(source, options, out, decisions);
    if (verbose)
        fputs(DecisionLines(decisions).c_str(), stderr);
    if (!status.ok) {
        ReportHeightFailure(program, input, status);
        return 1;
    }
    source = pixel_image{};
    return save_png(program, output, out, options.filter);
}

// A full disk or a closed pipe is a failure here as anywhere else.
// Prints text; whether it reached its file is told at exit.
int print(const char* text)
{
    fputs(text, stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Output that never reached its file ends the program with status 1.
    open_missing_std_fds();
    ignore_file_size_signal();
    use_translations(translations_dir());
    atexit([] {
        if (close_stdout("heightmap") != 0)
            _Exit(1);
    });
    tool_command command = ParseCommand(argc, argv);
    switch (command.kind) {
    case command_kind::version:
        return print_version(program);
    case command_kind::help:
        return print(_(heightmap_usage));
    case command_kind::usage_error:
        return usage_error(program, command.error);
    case command_kind::run:
        break;
    }
    if (default_height_options(command.options))
        return make_height_map(command.input.c_str(), command.output.c_str(), command.options.filter);
    command.options.threads = deflate_threads();
    return make_height_map(command.input.c_str(), command.output.c_str(), command.options, command.verbose);
}
