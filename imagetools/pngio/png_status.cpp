// The messages of the PNG layer's own failures.
#include "pngio/png_status.h"
#include "i18n/i18n.h"

#include <string>

// Turns a failure code into a status, with the text picked by the switch; width and height enter
// only the too_large message, so calls for other failures leave them out.
png_status png_failed(png_failure failure, uint32_t width, uint32_t height)
{
    png_status status;
    status.failure = failure;
    switch (failure) {
    case png_failure::not_png:
        status.message = _("not a PNG file");
        break;
    case png_failure::no_info_struct:
        status.message = "LCImage ERROR : PNG info_ptr == NULL !!!";
        break;
    case png_failure::too_large:
        status.message =
            fill(_("Image too large: %s x %s pixels"), {std::to_string(width), std::to_string(height)});
        break;
    case png_failure::layout:
        status.message = _("Unsupported PNG pixel layout");
        break;
    case png_failure::out_of_memory:
        status.message = _("Out of memory");
        break;
    case png_failure::internal:
        status.message = _("Deflated image data failed its check");
        break;
    // A code without a case, such as no_read_struct, still comes back in status.failure but is
    // given no text here, so a failure can't be told by its message.
    default:
        break;
    }
    return status;
}
