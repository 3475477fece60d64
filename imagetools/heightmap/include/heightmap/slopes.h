// The slopes a source image holds, read pixel by pixel: either slope bytes
// (red and green offset by 127) or a unit normal map in the OpenGL or
// DirectX convention for green.
#pragma once

#include <cstddef>
#include <cstdint>

enum class slope_encoding { bytes, normals_gl, normals_dx };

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
};

// The bytes of pixel (x, y).
inline const unsigned char* source_pixel(const slope_source& s, uint32_t x, uint32_t y)
{
    return s.pixels + size_t(y) * s.row_bytes + size_t(x) * s.bytes_per_pixel;
}

// The component of a normal map byte: (n + 1) / 2 x 255 stored, n returned.
inline double normal_component(unsigned char byte)
{
    return byte * (2.0 / 255) - 1;
}

// h(x, y) - h(x - 1, y): the height change from the left neighbour, or
// across the wrap-around edge at x = 0.
inline double slope_x(const slope_source& s, uint32_t x, uint32_t y)
{
    const unsigned char* p = source_pixel(s, x, y);
    if (s.encoding == slope_encoding::bytes)
        return double(p[0]) - 127;
    double nz = normal_component(p[2]);
    return -normal_component(p[0]) / (nz > normal_z_floor ? nz : normal_z_floor);
}

// h(x, y) - h(x, y - 1), rows top first: the change from the upper
// neighbour, or across the wrap-around edge at y = 0.
inline double slope_y(const slope_source& s, uint32_t x, uint32_t y)
{
    const unsigned char* p = source_pixel(s, x, y);
    if (s.encoding == slope_encoding::bytes)
        return double(p[1]) - 127;
    double nz = normal_component(p[2]);
    double ny = normal_component(p[1]);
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
