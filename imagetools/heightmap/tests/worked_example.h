// The height map tool's worked example: a 3 x 2 RGB normal map and the RGBA
// height map it gives, byte for byte.
#pragma once

#include <vector>

inline const std::vector<unsigned char> worked_source = {
    137, 127, 255, 117, 127, 255, 127, 127, 255, 127, 147, 255, 137, 137, 255, 127, 117, 255,
};
inline const std::vector<unsigned char> worked_result = {
    85,  127, 255, 137, 0,   127, 255, 117, 0,  127, 255, 127,
    255, 147, 255, 127, 212, 137, 255, 137, 63, 117, 255, 127,
};
