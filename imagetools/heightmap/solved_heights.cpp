// Allocation of a field of solved heights.
#include "heightmap/solved_heights.h"
#include "pngio/image_size.h"

// The stride counts doubles, and the caller keeps it at least width. 10 x 4 with stride 12 takes
// 48 doubles, 384 bytes. On failure field is left as it was.
image_alloc make_solved_heights(uint32_t width, uint32_t height, size_t stride, solved_heights& field)
{
    size_t pixels, count;
    if (!image_bytes(width, height, 1, pixels) || __builtin_mul_overflow(stride, size_t(height), &count)
        || count > SIZE_MAX / sizeof(double))
        return image_alloc::too_large;
    auto block = static_cast<double*>(allocate_large(count * sizeof(double)));
    if (!block)
        return image_alloc::out_of_memory;
    field.width = width;
    field.height = height;
    field.stride = stride;
    field.values.reset(block);
    return image_alloc::ok;
}
