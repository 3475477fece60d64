// The choices of the height map tool beyond its default: the method, the
// edges, the encoding of the source and the depth of the output.
#pragma once

#include "heightmap/height_decisions.h"
#include "heightmap/height_status.h"
#include "heightmap/slopes.h"
#include "pngio/image.h"
#include "pngio/row_filters.h"

// scan integrates along rows and columns from the top left corner, as the
// tool always has; poisson takes the least-squares height field.
enum class height_method { scan, poisson };

// For poisson: tile or free edges, or decided by SlopesTile.
enum class edge_choice { automatic, tile, free };

// rgba8 is the tool's usual output: red the height, green and blue the
// source's, alpha the source red. grey8 and grey16 are the height alone,
// 0..255 (the bytes of rgba8's red) or 0..65535.
enum class output_depth { rgba8, grey8, grey16 };

// The PNG layout of a width x height output of depth.
image_format OutputFormat(uint32_t width, uint32_t height, output_depth depth);

struct height_options {
    height_method method = height_method::scan;
    edge_choice edges = edge_choice::automatic;
    slope_encoding encoding = slope_encoding::bytes;
    bool convention_auto = false;               // a unit normal map, gl or dx by its curl
    code_choice codes = code_choice::automatic; // of a unit normal map
    output_depth depth = output_depth::rgba8;
    unsigned threads = 1;                 // for the transforms of poisson
    row_filter filter = row_filter::none; // of the output's rows
};

// Whether the source is to be read with its 16-bit samples kept: a unit
// normal map's are; slope bytes keep the 8-bit reading.
bool keeps_16_bits(const height_options& options);

// The slopes of image (8-bit, or 16-bit for a unit normal map), read as
// encoding says.
slope_source SourceSlopes(const pixel_image& image, slope_encoding encoding);

// Whether options make the tool's default heights, which stream their rows
// through integrate_row and height_rows instead; the filter has no say.
bool default_height_options(const height_options& options);

// The height map of source (RGB or RGBA as the reader gives it, 16-bit
// only where keeps_16_bits) as
// options say, in out: RGBA (colour type 6, 8 bits) or grey (colour type 0,
// 16 bits, most significant byte first). The default options give the
// bytes of the streaming scan. What was decided from the source goes in
// decisions.
height_status MakeHeightMap(const pixel_image& source, const height_options& options, pixel_image& out,
                            height_decisions& decisions);
height_status MakeHeightMap(const pixel_image& source, const height_options& options, pixel_image& out);
