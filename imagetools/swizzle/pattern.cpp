// convert_pattern: pattern letters to channel codes.
#include "swizzle/pattern.h"

namespace {

char code_of(char letter)
{
    switch (letter) {
    case 'g':
        return 1;
    case 'b':
        return 2;
    case 'a':
        return 3;
    case 'R':
        return 4;
    case 'G':
        return 5;
    case 'B':
        return 6;
    case 'A':
        return 7;
    default:
        return 0; // r, and any other character, picks plain red
    }
}

} // namespace

void convert_pattern(pattern_codes& pattern)
{
    for (char& position : pattern)
        position = code_of(position);
}
