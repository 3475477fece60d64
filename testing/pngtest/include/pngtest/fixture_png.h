// Writes the PNG files the tests read, in any layout libpng can store.
#pragma once

#include <cstdint>
#include <png.h>
#include <string>
#include <vector>

struct fixture_image {
    uint32_t width = 0;
    uint32_t height = 0;
    int bit_depth = 8;
    int color_type = PNG_COLOR_TYPE_RGB;
    bool interlaced = false;
    std::vector<unsigned char> data; // rows as the file holds them: packed, big-endian
    std::vector<png_color> palette;
    std::vector<unsigned char> palette_alpha; // tRNS of a palette image
    bool has_trans_color = false;
    png_color_16 trans_color{}; // tRNS of a grey or RGB image
};

// Writes image to path with libpng; throws std::runtime_error on failure.
void write_fixture(const std::string& path, const fixture_image& image);

// 8-bit RGB (channels 3) or RGBA (channels 4) image from its pixel bytes.
fixture_image fixture_8bit(uint32_t width, uint32_t height, int channels, std::vector<unsigned char> pixels);

// width x height pixels of 8-bit RGBA (or RGB) noise, the same for a seed.
std::vector<unsigned char> noise_pixels(uint32_t width, uint32_t height, int channels, unsigned seed);
