// Allocation of a height field.
#include "heightmap/height_field.h"
#include "pngio/image_size.h"

#include <cstdio>

bool make_height_field(uint32_t width, uint32_t height, size_t stride, height_field& field)
{
    size_t bytes;
    if (!image_bytes(width, height, sizeof(double), bytes)) {
        fprintf(stderr, "Image too large: %lu x %lu pixels\n", (unsigned long)width, (unsigned long)height);
        return false;
    }
    auto block = static_cast<double*>(alloc_array(stride * size_t(height), sizeof(double)));
    // Nothing in field has changed yet, so a false return leaves the caller's field as it was.
    // From here on the block is handed over to field.
    if (!block)
        return false;
    field.width = width;
    field.height = height;
    field.stride = stride;
    field.values.reset(block);
    return true;
}
