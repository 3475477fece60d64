// What became of a PNG read or write: nothing printed, everything handed
// back for the program to report as it must.
#pragma once

#include <cstdint>
#include <string>

enum class png_failure {
    none,
    libpng,         // libpng raised an error: message is its text
    not_png,        // the signature check failed, or could not read the signature
    no_read_struct, // libpng could not make its structure
    no_info_struct, // libpng could not make its info structure
    too_large,      // more pixels than the tools take
    layout,         // libpng's rows are not what was asked for
    out_of_memory,  // a block or a thread's buffers could not be had
    internal,       // a deflated segment did not inflate back
};

struct png_status {
    png_failure failure = png_failure::none;
    // libpng's text for png_failure::libpng; else the line that tells the
    // user (none for no_read_struct), without its newline; for not_png the
    // reason alone, "not a PNG file", for a line that names the file.
    std::string message;
    // errno when the failure came from a failed read or write of the file
    // (libpng's "Read Error" or "Write Error", or the signature unread).
    int error_number = 0;
    // libpng's error came while it read the 8-byte signature: a file shorter
    // than that ("Read Error") or one that begins otherwise.
    bool in_signature = false;
    bool ok() const { return failure == png_failure::none; }
};

// A failure other than libpng's, with its message. width and height are
// the refused image's, for too_large.
png_status png_failed(png_failure failure, uint32_t width = 0, uint32_t height = 0);
