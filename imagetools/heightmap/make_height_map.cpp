// The height map tool's transformation with its options: the method that
// makes the heights, then the output layout they are stretched into.
#include "heightmap/height_options.h"
#include "i18n/i18n.h"
#include "heightmap/heightmap.h"
#include "heightmap/poisson.h"
#include "heightmap/scan_normals.h"
#include "heightmap/stretch.h"

namespace {

// Only rgba8 output needs source, for its green, blue and alpha; the grey writer gets the heights
// alone. Among the grey depths grey16 passes 16 bits and anything else 8.
template <typename T>
void stretch(const height_view<T>& view, level_rounding rounding, const slope_source& source,
             output_depth depth, unsigned char* out)
{
    if (depth == output_depth::rgba8)
        StretchToRgba(view, rounding, source, out);
    else
        StretchToGrey(view, rounding, depth == output_depth::grey16 ? 16 : 8, out);
}

// Slope bytes go through the tool's own scan, row by row.
height_status scan_bytes(const slope_source& source, output_depth depth, unsigned char* out)
{
    // The field carries the running state from row to row, and integrate_row is told no row
    // number, so the rows must go in from the top down, each once.
    height_field field;
    if (image_alloc a = start_height_field(source.width, source.height, field); a != image_alloc::ok)
        return allocation_failed(a, source.width, source.height);
    for (uint32_t y = 0; y < source.height; y++)
        integrate_row(field, source_pixel(source, 0, y), source.bytes_per_pixel);
    // Built after the last row, because it copies the extremes as they stand. The stride counts
    // floats, not bytes, and equals the width as the rows lie close together.
    height_view<float> view{field.heights.get(), source.width,  source.height,
                            source.width,        field.minimum, field.maximum};
    stretch(view, level_rounding::truncate, source, depth, out);
    return {};
}

// Takes the slopes after DecideNormals has been through them; ScanNormals makes the whole field in
// one call, extremes included.
height_status scan_normals(const slope_source& source, output_depth depth, unsigned char* out)
{
    scan_field field;
    if (image_alloc a = ScanNormals(source, field); a != image_alloc::ok)
        return allocation_failed(a, source.width, source.height);
    height_view<float> view{field.values.get(), source.width,  source.height,
                            source.width,       field.minimum, field.maximum};
    stretch(view, level_rounding::truncate, source, depth, out);
    return {};
}

// The job is started, fed every row, solved, and only then read out; each step works on what the
// one before left in job.
height_status poisson(const slope_source& source, const height_options& options, unsigned char* out,
                      height_decisions& decisions)
{
    poisson_job job;
    height_status status =
        StartPoisson(source, options.threads, {options.convention_auto, options.codes}, job);
    if (!status.ok)
        return status;
    AddPoissonRows(job, source.height);
    status = SolvePoisson(job, options.edges);
    // Copied before the status is looked at, so a failed solve still reports what was decided. If
    // StartPoisson fails, decisions keep the values the caller set.
    decisions = job.decisions;
    if (status.ok)
        PoissonRows(job, options.depth, 0, source.height, out);
    return status;
}

} // namespace

// For a failure only: any value other than too_large, even ok, comes out as out of memory. The
// third member is set for that case alone.
height_status allocation_failed(image_alloc failure, uint32_t width, uint32_t height)
{
    if (failure == image_alloc::too_large)
        return {false,
                fill(_("Image too large: %s x %s pixels"), {std::to_string(width), std::to_string(height)})};
    return {false, _("Out of memory"), true};
}

// The last member is the PNG colour type, 6 for RGBA and 0 for grey. A 100 x 50 source at grey16
// gives {100, 50, 16, 0}.
image_format OutputFormat(uint32_t width, uint32_t height, output_depth depth)
{
    if (depth == output_depth::rgba8)
        return {width, height, 8, 6};
    return {width, height, depth == output_depth::grey16 ? 16 : 8, 0};
}

bool keeps_16_bits(const height_options& options)
{
    return options.encoding != slope_encoding::bytes;
}

// The result points into image's pixels and owns nothing, so image must outlive it. Depths must be
// 8 or 16: RGBA at 16 bits gives 4 * 2 = 8 bytes per pixel, while a depth below 8 would give 0.
slope_source SourceSlopes(const pixel_image& image, slope_encoding encoding)
{
    const image_format& f = image.format;
    slope_source s{f.width,
                   f.height,
                   image.pixels.get(),
                   image.row_bytes,
                   size_t(channels_of(f.color_type)) * size_t(f.bit_depth / 8),
                   encoding};
    s.sixteen = f.bit_depth == 16;
    return s;
}

// True sends main down the path that integrates rows as they are read. The filter is not tested
// here because main hands it to that path too.
bool default_height_options(const height_options& options)
{
    return options.method == height_method::scan && options.encoding == slope_encoding::bytes
           && options.depth == output_depth::rgba8;
}

height_status MakeHeightMap(const pixel_image& source, const height_options& options, pixel_image& out)
{
    height_decisions decisions;
    return MakeHeightMap(source, options, out, decisions);
}

height_status MakeHeightMap(const pixel_image& source, const height_options& options, pixel_image& out,
                            height_decisions& decisions)
{
    const image_format& in = source.format;
    const image_format format = OutputFormat(in.width, in.height, options.depth);
    // Made before any heights are computed, so on a later failure out is already allocated but
    // does not hold a finished map.
    if (image_alloc a = make_image(format, out); a != image_alloc::ok)
        return allocation_failed(a, in.width, in.height);
    slope_source slopes = SourceSlopes(source, options.encoding);
    decisions = height_decisions{};
    // Tested before the encoding, since poisson takes slope bytes and normals alike and fills in
    // decisions itself.
    if (options.method == height_method::poisson)
        return poisson(slopes, options, out.pixels.get(), decisions);
    if (options.encoding == slope_encoding::bytes)
        return scan_bytes(slopes, options.depth, out.pixels.get());
    // Declared at this level so that it stays alive until scan_normals returns.
    std::vector<unsigned char> mask;
    height_status status = DecideNormals(slopes, {options.convention_auto, options.codes}, decisions, mask);
    if (!status.ok)
        return status;
    return scan_normals(slopes, options.depth, out.pixels.get());
}
