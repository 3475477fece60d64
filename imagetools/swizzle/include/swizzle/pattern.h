// Channel patterns: four letters, one per output channel (red, green, blue,
// alpha), each naming the source channel to take; upper case inverts it.
#pragma once

// The four positions of a pattern, held in a buffer of their own so that a
// shorter pattern is padded with NULs (code 0, source red).
using pattern_codes = char[4];

// Replaces each letter by its channel code: r g b a give 0 1 2 3, R G B A
// give 4 5 6 7 (inverted), anything else 0. Code mod 4 is the source
// channel; a code above 3 means 255 - value.
void convert_pattern(pattern_codes& pattern);
