// How a step of the height map transformation went: nothing is printed
// below the program, which tells the user the message.
#pragma once

#include <cstdint>
#include <string>

#include "pngio/image.h"

struct height_status {
    bool ok = true;
    std::string message;        // without its newline, when not ok
    bool out_of_memory = false; // the message is "Out of memory"
};

// "Image too large: W x H pixels" or "Out of memory" for a failed
// allocation of a width x height field.
height_status allocation_failed(image_alloc failure, uint32_t width, uint32_t height);
