// The least-squares height map from file to file: the source's decoding
// overlaps the filling of the right-hand side, and the stretching of the
// heights the deflating of the output, so that only the transforms keep
// the file work waiting.
#include "poisson_file.h"
#include "decision_lines.h"
#include "height_failures.h"
#include "heightmap/poisson.h"
#include "i18n/i18n.h"
#include "pngio/image_size.h"
#include "toolio/read_ahead.h"
#include "toolio/tool_files.h"

#include <cstring>

namespace {

// Room for the source's pixels, told as the reader tells it when there is
// none.
bool start_image(const png_source& source, pixel_image& image)
{
    // Channels times bytes a sample: 16-bit RGB takes 6, so a row 100 pixels wide takes 600 bytes,
    // with no filter byte or padding.
    const image_format& format = source.format;
    const size_t pixel = size_t(channels_of(format.color_type)) * size_t(format.bit_depth / 8);
    size_t bytes;
    if (!image_bytes(format.width, format.height, pixel, bytes)) {
        report_read_failure(png_failed(png_failure::too_large, format.width, format.height));
        return false;
    }
    image.pixels.reset(static_cast<unsigned char*>(allocate_large(bytes)));
    if (!image.pixels) {
        fprintf(stderr, "%s: %s: %s\n", source.program, source.name.c_str(), _("out of memory"));
        return false;
    }
    image.format = format;
    image.row_bytes = size_t(format.width) * pixel;
    return true;
}

// The job reads its slopes out of image's own pixels, so they must be allocated before this call
// and stay in place until the output is written; they need not be filled yet.
bool start_job(const char* program, const char* input, const pixel_image& image,
               const height_options& options, poisson_job& job)
{
    const slope_source slopes = SourceSlopes(image, options.encoding);
    height_status status =
        StartPoisson(slopes, options.threads, {options.convention_auto, options.codes}, job);
    if (!status.ok)
        ReportHeightFailure(program, input, status);
    return status.ok;
}

// Reads the whole source into image and its rows into job as they come.
bool read_source(const char* input, png_source& source, const height_options& options, pixel_image& image,
                 poisson_job& job)
{
    // An interlaced row is final only after the last pass, so the whole image is read first and
    // handed to the job in one call.
    if (png_read_interlaced(source.stream)) {
        if (!read_rest(source, image) || !start_job(source.program, input, image, options, job))
            return false;
        AddPoissonRows(job, image.format.height);
        return true;
    }
    if (!start_image(source, image) || !start_job(source.program, input, image, options, job))
        return false;
    uint32_t rows_in = 0;
    // The copy comes first because AddPoissonRows reads the rows from image. It takes the total so
    // far, not the batch: batches of 64 and 36 rows give calls with 64 and 100. A failure in there
    // stays in job.status until SolvePoisson returns it.
    return read_rows_ahead(source, [&](const unsigned char* rows, uint32_t count) {
        memcpy(image_row(image, rows_in), rows, size_t(count) * image.row_bytes);
        rows_in += count;
        AddPoissonRows(job, rows_in);
    });
}

} // namespace

int make_poisson_map(const char* program, const char* input, const char* output,
                     const height_options& options, bool verbose)
{
    png_source source;
    pixel_image image;
    poisson_job job;
    bool plain;
    png_read_options reading;
    reading.keep_16 = keeps_16_bits(options);
    if (!open_plain_source(program, input, reading, source, plain))
        return 1;
    // A plain source is decoded in one go; if that fails it is reopened with libpng and takes the
    // same path as a source that was not plain.
    if (plain && decode_plain(source.taken, image)) {
        if (!start_job(program, input, image, options, job))
            return 1;
        AddPoissonRows(job, image.format.height);
    } else if ((plain && !reopen_with_libpng(source, reading))
               || !read_source(input, source, options, image, job)) {
        return 1;
    }
    // The pixels are in image by now, so the reader is let go before the solve.
    source = png_source{};
    height_status status = SolvePoisson(job, options.edges);
    if (verbose)
        fputs(DecisionLines(job.decisions).c_str(), stderr);
    if (!status.ok) {
        ReportHeightFailure(program, input, status);
        return 1;
    }
    row_source rows;
    rows.format = OutputFormat(image.format.width, image.format.height, options.depth);
    // Each call continues where the last one stopped, so rows must be asked for from the top, in
    // order and once each.
    uint32_t next_row = 0;
    rows.next = [&](unsigned char* out, uint32_t count) {
        PoissonRows(job, options.depth, next_row, count, out);
        next_row += count;
        return true;
    };
    // The callback uses job and, for RGBA, image's pixels, so both have to live until this
    // returns.
    return save_rows(program, output, rows, default_write_plan(rows.format).deflate, options.filter);
}
