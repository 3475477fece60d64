// ReadPNG from memory and the write-then-read check of WritePNG.
#include "png_harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "exit_trap.h"
#include "fuzz_check.h"
#include "pngio/pngio.h"
#include "pngio/writepng_plan.h"

namespace {

// ReadPNG's arguments, for the guarded call that cannot take any.
std::FILE* read_stream;
decoded_image* read_target;

void read_guarded()
{
    ReadPNG(read_stream, *read_target);
}

// fmemopen refuses an empty buffer; an empty file reads the same.
std::FILE* open_bytes(const uint8_t* data, size_t size)
{
    if (size == 0)
        return std::fopen("/dev/null", "rb");
    return fmemopen(const_cast<uint8_t*>(data), size, "rb");
}

} // namespace

bool read_png_bytes(const uint8_t* data, size_t size, decoded_image& image)
{
    image = decoded_image{};
    read_stream = open_bytes(data, size);
    FUZZ_CHECK(read_stream != nullptr);
    read_target = &image;
    exit_outcome outcome = run_catching_exit(read_guarded);
    std::fclose(read_stream);
    if (outcome.exited) {
        FUZZ_CHECK(outcome.status == 1);
        return false;
    }
    FUZZ_CHECK(image.pixels != nullptr && image.rows != nullptr);
    FUZZ_CHECK(image.bit_depth == 8);
    FUZZ_CHECK(image.color_type == 2 || image.color_type == 6);
    return true;
}

void check_png_roundtrip(unsigned char* pixels, uint32_t width, uint32_t height, int alpha)
{
    size_t bytes = size_t(width) * height * (alpha ? 4 : 3);
    std::string expected(reinterpret_cast<const char*>(pixels), bytes);

    char* file_bytes = nullptr;
    size_t file_size = 0;
    std::FILE* out = open_memstream(&file_bytes, &file_size);
    FUZZ_CHECK(out != nullptr);
    // Segments of a few KiB at most, their size moving with the image's, so
    // that even the fuzzer's small images are split on several threads, with
    // rows ending before, on and after segment boundaries.
    size_t scanlines = (size_t(width) * (alpha ? 4 : 3) + 1) * height;
    deflate_plan plan{3, std::max(scanlines / 64, 1 + (size_t(width) * 7 + height) % 4096)};
    int written = WritePNGWithPlan(out, pixels, width, height, 8, alpha, plan);
    std::fclose(out);
    FUZZ_CHECK(written == 1);

    decoded_image back;
    bool read = read_png_bytes(reinterpret_cast<const uint8_t*>(file_bytes), file_size, back);
    std::free(file_bytes);
    FUZZ_CHECK(read);
    FUZZ_CHECK(back.width == width && back.height == height);
    FUZZ_CHECK(back.color_type == (alpha ? 6 : 2));
    FUZZ_CHECK(std::memcmp(back.pixels, expected.data(), bytes) == 0);
    free_image(back);
}
