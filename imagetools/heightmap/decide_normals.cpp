// The decisions a unit normal map needs before its slopes can be read.
#include "heightmap/height_decisions.h"
#include "heightmap/normal_mask.h"

height_status DecideNormals(slope_source& source, const normal_choices& choices, height_decisions& decisions,
                            std::vector<unsigned char>& mask)
{
    // The default status counts as success, with nothing marked as measured.
    if (source.encoding == slope_encoding::bytes)
        return {};
    height_status status = MarkNormals(source, mask, decisions.left_out);
    if (!status.ok)
        return status;
    decisions.mask_measured = true;
    // source borrows the caller's vector, so mask must outlive source's use and not be resized
    // meanwhile. The mask is set before the measurements below, which are handed this same source.
    source.mask = mask.empty() ? nullptr : mask.data();
    if (choices.codes == code_choice::automatic) {
        source.codes = CodesOf(MeasureCodes(source));
        decisions.codes_measured = true;
        decisions.codes = source.codes;
    } else {
        // A code reading the user chose leaves codes_measured false, so DecisionLines prints no
        // line for it.
        source.codes =
            choices.codes == code_choice::truncated ? normal_codes::truncated : normal_codes::rounded;
    }
    if (!choices.convention_auto)
        return {};
    // Comes after the codes are settled, because the measurement gets source with them already in
    // place.
    decisions.convention = ConventionOf(MeasureConvention(source));
    decisions.convention_measured = true;
    source.encoding = decisions.convention.encoding;
    return {};
}
