// The file handling the image tools share: opening the input and saving
// the result, each reporting failures as "PROGRAM: FILE: reason".
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

struct file_closer {
    void operator()(FILE* file) const { fclose(file); }
};
using file_ptr = std::unique_ptr<FILE, file_closer>;

// Opens path for reading; prints the reason and returns null on failure.
file_ptr open_input(const char* program, const char* path);

// Writes pixels to path with WritePNG, replacing path only once the new file
// is complete. Takes over pixels in every case. Returns the exit status:
// 0 when written, 1 when not (the reason printed on standard error).
int save_png(const char* program, const char* path, unsigned char* pixels,
             uint32_t width, uint32_t height, int bit_depth, int alpha);
