// The parts the two image fuzz targets share: ReadPNG on bytes in memory,
// and a check that what WritePNG makes of the result reads back unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pngio/pngio.h"

// Runs ReadPNG on the bytes. False when it refused them and ended the
// process (caught): then nothing is allocated.
bool read_png_bytes(const uint8_t* data, size_t size, decoded_image& image);

// Writes the block (width x height pixels, RGBA when alpha is non-zero,
// else RGB) as WritePNG does but deflated in small segments on several
// threads; the writer frees it. Then reads the written file back and checks
// that it holds the same pixels.
void check_png_roundtrip(unsigned char* pixels, uint32_t width, uint32_t height, int alpha);
