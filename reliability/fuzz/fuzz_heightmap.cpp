// Fuzz target for heightmap: ReadPNG on the input (its chunk CRCs made to
// match), the height map transformation, then WritePNG and a read back of
// its output.
#include <cstddef>
#include <cstdint>
#include <string>

#include "heightmap/heightmap.h"
#include "png_harness.h"
#include "png_input.h"
#include "pngio/pngio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string png = with_chunk_crcs(data, size);
    if (declares_slow_size(png))
        return 0;
    decoded_image image;
    if (!read_png_bytes(reinterpret_cast<const uint8_t*>(png.data()), png.size(), image)
        || !MakeHeightMap(image))
        return 0;
    check_png_roundtrip(image.pixels, image.width, image.height, image.color_type & PNG_HAS_ALPHA);
    return 0;
}
