// Allocation of a field of solved heights, and of large blocks.
#include "heightmap/solved_heights.h"
#include "pngio/image_size.h"

#include <sys/mman.h>

void* allocate_large(size_t bytes)
{
    const size_t huge_page = size_t(2) << 20;
    if (bytes < 4 * huge_page)
        return malloc(bytes ? bytes : 1);
    void* block = nullptr;
    if (posix_memalign(&block, huge_page, bytes) != 0)
        return nullptr;
    // Only advice: without huge pages the block works the same.
    madvise(block, bytes, MADV_HUGEPAGE);
    return block;
}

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
