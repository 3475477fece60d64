// Heights over the source's own rows. Inflated rows of s bytes a pixel
// (3 or 4) lie at the end of a block of 4 bytes a pixel; the heights of row
// y, stored from byte 4 x width x y on, never reach a byte of row y that is
// still to be read nor any later row, since the rows, with their filter
// bytes, take at least as much room as the heights before them.
#include "heightmap/plain_heights.h"
#include "pngio/image_size.h"
#include "pngio/row_filters.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

plain_heights integrate_plain(plain_png& plain, height_field& field)
{
    const image_format& f = plain.format;
    size_t scanlines, row_bytes, heights;
    if (!plain_scanline_bytes(f, scanlines) || !format_row_bytes(f, row_bytes)
        || !image_bytes(f.width, f.height, sizeof(float), heights))
        return plain_heights::too_large;
    const size_t block_bytes = std::max(scanlines, heights);
    auto block = static_cast<unsigned char*>(allocate_large(block_bytes));
    if (!block)
        return plain_heights::out_of_memory;
    field = height_field{};
    field.heights.reset(reinterpret_cast<float*>(block));
    unsigned char* rows = block + (block_bytes - scanlines);
    if (!inflate_plain(plain, rows, scanlines)) {
        field = height_field{};
        return plain_heights::not_decoded;
    }
    drop_image_data(plain);
    std::vector<unsigned char> prior;
    try {
        prior.resize(row_bytes);
    } catch (const std::bad_alloc&) {
        return plain_heights::out_of_memory;
    }
    // Three bytes a pixel: less than the four of the heights, checked above.
    void* kept = allocate_large(size_t(f.width) * f.height * 3);
    if (!kept)
        return plain_heights::out_of_memory;
    field.kept.reset(static_cast<unsigned char*>(kept));
    field.width = f.width;
    field.height = f.height;
    const size_t pixel_bytes = size_t(channels_of(f.color_type));
    for (uint32_t y = 0; y < f.height; y++) {
        unsigned char* row = rows + size_t(y) * (row_bytes + 1);
        unfilter_row(row[0], row + 1, y ? prior.data() : nullptr, row_bytes, pixel_bytes);
        memcpy(prior.data(), row + 1, row_bytes);
        integrate_row(field, row + 1, pixel_bytes);
    }
    return plain_heights::done;
}
