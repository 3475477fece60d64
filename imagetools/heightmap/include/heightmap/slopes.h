// The slopes a source image holds, read pixel by pixel: either slope bytes
// (red and green offset by 127) or a unit normal map in the OpenGL or
// DirectX convention for green, its codes read by the encoder's rounding.
#pragma once

#include <cstddef>
#include <cstdint>

enum class slope_encoding { bytes, normals_gl, normals_dx };

// How the encoder of a unit normal map turned n into a code of
// (n + 1) / 2 x 255: rounded to the nearest (flat is 128) or truncated
// (flat is 127).
enum class normal_codes { rounded, truncated };

// A normal's z at or below this is taken as this, so a slope stays finite:
// no slope of a normal map is steeper than 1 / normal_z_floor per pixel.
inline constexpr double normal_z_floor = 1.0 / 16;

// The 8-bit source pixels (3 or 4 bytes each, rows of row_bytes one after
// the other) and how to read them.
struct slope_source {
    uint32_t width = 0;
    uint32_t height = 0;
    const unsigned char* pixels = nullptr;
    size_t row_bytes = 0;
    size_t bytes_per_pixel = 3;
    slope_encoding encoding = slope_encoding::bytes;
    normal_codes codes = normal_codes::rounded;
    // For a unit normal map, width x height flags, 0 where a pixel is no
    // normal (MarkNormals): its slopes read as 0. Null when all are.
    const unsigned char* mask = nullptr;
};

// The bytes of pixel (x, y).
inline const unsigned char* source_pixel(const slope_source& s, uint32_t x, uint32_t y)
{
    return s.pixels + size_t(y) * s.row_bytes + size_t(x) * s.bytes_per_pixel;
}

// Whether pixel (x, y) of a unit normal map holds a normal.
inline bool is_normal(const slope_source& s, uint32_t x, uint32_t y)
{
    return !s.mask || s.mask[size_t(y) * s.width + x];
}

// The component n of a normal map code c. A truncating encoder's c stands
// for n in [c / 127.5 - 1, (c + 1) / 127.5 - 1), read at its middle, so
// that 127 is 0; only n = 1 gives 255. A rounding encoder's c stands for
// c / 127.5 - 1.
inline double normal_component(unsigned char byte, normal_codes codes)
{
    if (codes == normal_codes::truncated)
        return byte == 255 ? 1.0 : (byte + 0.5) / 127.5 - 1;
    return byte / 127.5 - 1;
}

// The same for the x and y components, which lie across 0: a flat normal
// falls on the lower edge of a rounding encoder's 128, read as 0.
inline double normal_tilt(unsigned char byte, normal_codes codes)
{
    if (codes == normal_codes::rounded && byte == 128)
        return 0;
    return normal_component(byte, codes);
}

// h(x, y) - h(x - 1, y): the height change from the left neighbour, or
// across the wrap-around edge at x = 0.
inline double slope_x(const slope_source& s, uint32_t x, uint32_t y)
{
    const unsigned char* p = source_pixel(s, x, y);
    if (s.encoding == slope_encoding::bytes)
        return double(p[0]) - 127;
    if (!is_normal(s, x, y))
        return 0;
    double nz = normal_component(p[2], s.codes);
    return -normal_tilt(p[0], s.codes) / (nz > normal_z_floor ? nz : normal_z_floor);
}

// h(x, y) - h(x, y - 1), rows top first: the change from the upper
// neighbour, or across the wrap-around edge at y = 0.
inline double slope_y(const slope_source& s, uint32_t x, uint32_t y)
{
    const unsigned char* p = source_pixel(s, x, y);
    if (s.encoding == slope_encoding::bytes)
        return double(p[1]) - 127;
    if (!is_normal(s, x, y))
        return 0;
    double nz = normal_component(p[2], s.codes);
    double ny = normal_tilt(p[1], s.codes);
    if (s.encoding == slope_encoding::normals_dx)
        ny = -ny;
    return ny / (nz > normal_z_floor ? nz : normal_z_floor);
}

// Both slopes of every pixel of row y: gx[x] = slope_x(s, x, y) and
// gy[x] = slope_y(s, x, y).
inline void slope_row(const slope_source& s, uint32_t y, double* gx, double* gy)
{
    const unsigned char* p = source_pixel(s, 0, y);
    if (s.encoding == slope_encoding::bytes) {
        for (uint32_t x = 0; x < s.width; x++, p += s.bytes_per_pixel) {
            gx[x] = double(p[0]) - 127;
            gy[x] = double(p[1]) - 127;
        }
        return;
    }
    for (uint32_t x = 0; x < s.width; x++) {
        gx[x] = slope_x(s, x, y);
        gy[x] = slope_y(s, x, y);
    }
}

// The rounding step of the encoding, in slope units: one level of a slope
// byte, or (about) one level of a normal's component.
inline double slope_quantum(const slope_source& s)
{
    return s.encoding == slope_encoding::bytes ? 1.0 : 2.0 / 255;
}
