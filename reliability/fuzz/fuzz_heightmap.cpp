// Fuzz target for heightmap: ReadPNG on the input (its chunk CRCs made to
// match), the height map transformation, then WritePNG and a read back of
// its output.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "heightmap/heightmap.h"
#include "pngio/image_size.h"
#include "png_harness.h"
#include "png_input.h"
#include "pngio/pngio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string png = with_chunk_crcs(data, size);
    if (declares_slow_size(png))
        return 0;
    decoded_png image;
    if (!read_png_bytes(reinterpret_cast<const uint8_t*>(png.data()), png.size(), image))
        return 0;
    auto out = static_cast<unsigned char*>(alloc_image(image.width, image.height, 4));
    bool modified = out != nullptr
                    && ModifyImage(image.width, image.height, image.bit_depth,
                                   image.color_type & PNG_HAS_ALPHA, image.rows, out);
    std::free(image.rows);
    std::free(image.pixels);
    if (!modified) {
        std::free(out);
        return 0;
    }
    check_png_roundtrip(out, image.width, image.height, PNG_HAS_ALPHA);
    return 0;
}
