// The height map tool's transformation with its options: the method that
// makes the heights, then the output layout they are stretched into.
#include "heightmap/edges.h"
#include "heightmap/height_options.h"
#include "heightmap/heightmap.h"
#include "heightmap/poisson.h"
#include "heightmap/stretch.h"
#include "pngio/image_size.h"
#include "scan.h"

#include <algorithm>
#include <cstdlib>

namespace {

edge_kind edges_for(const slope_source& source, edge_choice choice)
{
    if (choice == edge_choice::automatic)
        return SlopesTile(source) ? edge_kind::tile : edge_kind::free;
    return choice == edge_choice::tile ? edge_kind::tile : edge_kind::free;
}

template <typename T>
void stretch(const height_view<T>& view, level_rounding rounding, const slope_source& source,
             output_depth depth, unsigned char* out)
{
    if (depth == output_depth::grey16)
        StretchToGrey16(view, rounding, out);
    else
        StretchToRgba(view, rounding, source, out);
}

bool scan(const slope_source& source, output_depth depth, unsigned char* out)
{
    scan_field field;
    if (!ScanHeights(source, field))
        return false;
    height_view<float> view{field.values.get(), source.width,  source.height,
                            source.width,       field.minimum, field.maximum};
    stretch(view, level_rounding::truncate, source, depth, out);
    return true;
}

bool poisson(const slope_source& source, const height_options& options, unsigned char* out)
{
    height_field field;
    if (!SolvePoisson(source, edges_for(source, options.edges), options.threads, field))
        return false;
    double lowest = field.at(0, 0), highest = lowest;
    for (uint32_t y = 0; y < field.height; y++) {
        const double* row = &field.at(0, y);
        const auto [low, high] = std::minmax_element(row, row + field.width);
        lowest = std::min(lowest, *low);
        highest = std::max(highest, *high);
    }
    height_view<double> view{field.values.get(), field.width, field.height, field.stride, lowest, highest};
    stretch(view, level_rounding::nearest, source, options.depth, out);
    return true;
}

} // namespace

bool MakeHeightMap(decoded_image& image, const height_options& options)
{
    if (options.method == height_method::scan && options.encoding == slope_encoding::bytes
        && options.depth == output_depth::rgba8)
        return MakeHeightMap(image);
    const decoded_image in = image;
    const bool grey = options.depth == output_depth::grey16;
    auto out = static_cast<unsigned char*>(alloc_image(in.width, in.height, grey ? 2 : 4));
    const slope_source source{in.width, in.height, in.rows,
                              size_t(in.bit_depth / 8) * (in.color_type & PNG_HAS_ALPHA ? 4 : 3),
                              options.encoding};
    bool made = false;
    if (out)
        made = options.method == height_method::scan ? scan(source, options.depth, out)
                                                     : poisson(source, options, out);
    free_image(image);
    if (!made) {
        free(out);
        return false;
    }
    image = {in.width, in.height, grey ? 16 : 8, grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB_ALPHA,
             out,      nullptr};
    return true;
}
