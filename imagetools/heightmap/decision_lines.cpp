// The lines of --verbose.
#include "decision_lines.h"

#include <cstdio>

namespace {

// Gives two decimals, so 3.2 becomes "3.20". An infinite ratio, which line_ratio returns when the
// wrap-around has no pair, prints as "inf"; snprintf cuts anything longer than the buffer.
std::string figure(double value)
{
    char text[32];
    snprintf(text, sizeof text, "%.2f", value);
    return text;
}

} // namespace

std::string DecisionLines(const height_decisions& d)
{
    std::string lines;
    // A mask that was measured but left no pixel out adds no line.
    if (d.mask_measured && d.left_out > 0)
        lines +=
            "heightmap: normals: " + std::to_string(d.left_out) + " pixels are no normal and were left out\n";
    if (d.codes_measured)
        lines += std::string("heightmap: codes: ")
                 + (d.codes == normal_codes::truncated ? "truncated" : "rounded") + ", flat "
                 + std::to_string(flat_code(d.codes)) + "\n";
    if (d.convention_measured) {
        const bool dx = d.convention.encoding == slope_encoding::normals_dx;
        lines += std::string("heightmap: normals: ") + (dx ? "dx" : "gl") + " (" + figure(d.convention.ratio)
                 + (d.convention.within_margin ? ", within the margin" : "") + ")\n";
    }
    // At most one edges line is added, and the order of the tests matters: a broken quarter is
    // told first, even on flat edges, then a decision by closure alone, and only then the plain
    // ratio. The figure follows the branch: free flat edges with a closure of 6.5 give "free (flat
    // edges, slopes do not close: 6.50)", while the other branches print tiling_ratio.
    if (d.edges_measured && d.quarter_decides)
        lines += std::string("heightmap: edges: free (") + (d.columns_decide ? "columns" : "rows")
                 + " do not continue along a quarter: " + figure(d.tiling_ratio) + ")\n";
    else if (d.edges_measured && d.flat_edges)
        lines += std::string("heightmap: edges: ") + (d.edges == edge_kind::tile ? "tile" : "free")
                 + " (flat edges, slopes " + (d.edges == edge_kind::tile ? "close" : "do not close") + ": "
                 + figure(d.closure) + ")\n";
    else if (d.edges_measured && d.edges == edge_kind::tile)
        lines += "heightmap: edges: tile (" + figure(d.tiling_ratio) + ")\n";
    else if (d.edges_measured)
        lines += std::string("heightmap: edges: free (") + (d.columns_decide ? "columns" : "rows")
                 + " do not continue: " + figure(d.tiling_ratio) + ")\n";
    return lines;
}
