// Which pixels of a unit normal map hold a normal at all. An atlas leaves
// its unused space black or transparent; such pixels would read as steep
// slopes and sway every decision, so they are left out.
#pragma once

#include "heightmap/height_status.h"
#include "heightmap/slopes.h"

#include <vector>

// A pixel is a normal when the length of its decoded (x, y, z) lies within
// this of 1 and, where the source has alpha, its alpha is not 0. Black
// (0, 0, 0) has length 1.73, a grey of 128 about 0.
inline constexpr double normal_length_tolerance = 0.25;

// Marks in mask the pixels of s that are normals (1) and those that are not
// (0), and counts the latter in left_out. When every pixel is a normal the
// mask is left empty. Fails with "Out of memory" when there is no room.
height_status MarkNormals(const slope_source& s, std::vector<unsigned char>& mask, size_t& left_out);
