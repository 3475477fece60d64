// Checked sizes and allocation of pixel blocks.
#include "pngio/image_size.h"
#include "i18n/i18n.h"

#include <cstdio>
#include <string>
#include <cstdlib>
#include <sys/mman.h>

bool image_bytes(uint32_t width, uint32_t height, size_t bytes_per_pixel, size_t& bytes)
{
    uint64_t pixels = uint64_t(width) * height; // cannot wrap: both are 32-bit
    if (pixels > max_image_pixels)
        return false;
    return !__builtin_mul_overflow(pixels, bytes_per_pixel, &bytes);
}

void* alloc_image(uint32_t width, uint32_t height, size_t element_size)
{
    size_t bytes;
    if (!image_bytes(width, height, element_size, bytes)) {
        fprintf(stderr, "%s\n",
                fill(_("Image too large: %s x %s pixels"), {std::to_string(width), std::to_string(height)})
                    .c_str());
        return nullptr;
    }
    // Never ask malloc for 0 bytes: a null result would look like a failure.
    void* block = malloc(bytes ? bytes : 1);
    if (!block)
        fputs(_("Out of memory\n"), stderr);
    return block;
}

void* alloc_array(size_t count, size_t element_size)
{
    size_t bytes;
    void* block = nullptr;
    if (!__builtin_mul_overflow(count, element_size, &bytes))
        block = malloc(bytes ? bytes : 1);
    if (!block)
        fputs(_("Out of memory\n"), stderr);
    return block;
}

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
