// The lines of --verbose.
#include "decision_lines.h"
#include "i18n/i18n.h"

#include <cstdio>

namespace {

// Two decimals in every line: 0.974 becomes "0.97". snprintf never writes past the 32 bytes, so a
// longer number would be cut short, and an infinite ratio comes out as the word for infinity.
std::string figure(double value)
{
    char text[32];
    snprintf(text, sizeof text, "%.2f", value);
    return text;
}

} // namespace

// Each group of lines is guarded by its own measured flag, so a decision that was not measured
// adds nothing, and the string stays empty when no flag is set.
std::string DecisionLines(const height_decisions& d)
{
    // The option values (gl, dx, tile, free) and the figures stay as they are in every language.
    std::string lines;
    if (d.mask_measured && d.left_out > 0)
        lines += fill(_("heightmap: normals: %s pixels are no normal and were left out\n"),
                      {std::to_string(d.left_out)});
    if (d.codes_measured)
        lines += fill(d.codes == normal_codes::truncated ? _("heightmap: codes: truncated, flat %s\n")
                                                         : _("heightmap: codes: rounded, flat %s\n"),
                      {std::to_string(flat_code(d.codes))});
    if (d.convention_measured) {
        const bool dx = d.convention.encoding == slope_encoding::normals_dx;
        lines += fill(d.convention.within_margin ? _("heightmap: normals: %s (%s, within the margin)\n")
                                                 : _("heightmap: normals: %s (%s)\n"),
                      {dx ? "dx" : "gl", figure(d.convention.ratio)});
    }
    // The order of this chain matters, since the first match alone adds a line. A quarter that
    // decides is told as free without a look at d.edges. Flat edges come next because they are
    // judged by closure; below the plain tile branch, a tile found that way would be told with
    // tiling_ratio instead. What reaches the last branch is free.
    if (d.edges_measured && d.quarter_decides)
        lines += fill(d.columns_decide
                          ? _("heightmap: edges: free (columns do not continue along a quarter: %s)\n")
                          : _("heightmap: edges: free (rows do not continue along a quarter: %s)\n"),
                      {figure(d.tiling_ratio)});
    else if (d.edges_measured && d.flat_edges)
        lines += fill(d.edges == edge_kind::tile
                          ? _("heightmap: edges: tile (flat edges, slopes close: %s)\n")
                          : _("heightmap: edges: free (flat edges, slopes do not close: %s)\n"),
                      {figure(d.closure)});
    else if (d.edges_measured && d.edges == edge_kind::tile)
        lines += fill(_("heightmap: edges: tile (%s)\n"), {figure(d.tiling_ratio)});
    else if (d.edges_measured)
        lines += fill(d.columns_decide ? _("heightmap: edges: free (columns do not continue: %s)\n")
                                       : _("heightmap: edges: free (rows do not continue: %s)\n"),
                      {figure(d.tiling_ratio)});
    return lines;
}
