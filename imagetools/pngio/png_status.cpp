// The messages of the PNG layer's own failures.
#include "pngio/png_status.h"

#include <string>

// Builds the status for a failure found outside libpng's error callbacks, pairing its kind with a
// fixed text; error_number is left for the caller, as check_signature does.
png_status png_failed(png_failure failure, uint32_t width, uint32_t height)
{
    png_status status;
    status.failure = failure;
    switch (failure) {
    case png_failure::not_png:
        status.message = "not a PNG file";
        break;
    case png_failure::no_info_struct:
        status.message = "LCImage ERROR : PNG info_ptr == NULL !!!";
        break;
    case png_failure::too_large:
        // Only this case reads width and height, so other callers can omit them.
        status.message =
            "Image too large: " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
        break;
    case png_failure::layout:
        status.message = "Unsupported PNG pixel layout";
        break;
    case png_failure::out_of_memory:
        status.message = "Out of memory";
        break;
    case png_failure::internal:
        status.message = "Deflated image data failed its check";
        break;
    // no_read_struct lands here and keeps the default message, so callers must go by the failure
    // kind.
    default:
        break;
    }
    return status;
}
