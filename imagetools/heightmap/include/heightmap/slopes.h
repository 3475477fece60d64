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

// The source pixels (RGB or RGBA, rows of row_bytes one after the other)
// and how to read them. Slope bytes are 8-bit; a unit normal map may have
// 16-bit samples, most significant byte first.
struct slope_source {
    uint32_t width = 0;
    uint32_t height = 0;
    const unsigned char* pixels = nullptr;
    size_t row_bytes = 0;
    size_t bytes_per_pixel = 3; // 3 or 4; 6 or 8 with 16-bit samples
    slope_encoding encoding = slope_encoding::bytes;
    normal_codes codes = normal_codes::rounded;
    // For a unit normal map, width x height flags, 0 where a pixel is no
    // normal (MarkNormals): its slopes read as 0. Null when all are.
    const unsigned char* mask = nullptr;
    bool sixteen = false; // 16-bit samples
};

// The largest sample: 255, or 65535 for 16-bit samples.
inline unsigned sample_top(const slope_source& s)
{
    return s.sixteen ? 65535 : 255;
}

// Channel c (0 red, 1 green, 2 blue, 3 alpha) of the pixel at p.
inline unsigned sample(const slope_source& s, const unsigned char* p, int c)
{
    return s.sixteen ? (unsigned(p[2 * c]) << 8) | p[2 * c + 1] : p[c];
}

// Its most significant byte: what an 8-bit reading of the source holds.
inline unsigned char sample_byte(const slope_source& s, const unsigned char* p, int c)
{
    return s.sixteen ? p[2 * c] : p[c];
}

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

// The component n of a normal map code c out of top (255, or 65535 for
// 16 bits). A truncating encoder's c stands for n in [c / (top / 2) - 1,
// (c + 1) / (top / 2) - 1), read at its middle, so that 127 (32767) is 0;
// only n = 1 gives top. A rounding encoder's c stands for c / (top / 2) - 1.
inline double normal_component(unsigned code, unsigned top, normal_codes codes)
{
    const double half = top / 2.0;
    if (codes == normal_codes::truncated)
        return code == top ? 1.0 : (code + 0.5) / half - 1;
    return code / half - 1;
}

// The same for the x and y components, which lie across 0: a flat normal
// falls on the lower edge of a rounding encoder's 128 (32768), read as 0.
inline double normal_tilt(unsigned code, unsigned top, normal_codes codes)
{
    if (codes == normal_codes::rounded && code == top / 2 + 1)
        return 0;
    return normal_component(code, top, codes);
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
    const unsigned top = sample_top(s);
    double nz = normal_component(sample(s, p, 2), top, s.codes);
    return -normal_tilt(sample(s, p, 0), top, s.codes) / (nz > normal_z_floor ? nz : normal_z_floor);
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
    const unsigned top = sample_top(s);
    double nz = normal_component(sample(s, p, 2), top, s.codes);
    double ny = normal_tilt(sample(s, p, 1), top, s.codes);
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
    return s.encoding == slope_encoding::bytes ? 1.0 : 2.0 / sample_top(s);
}
