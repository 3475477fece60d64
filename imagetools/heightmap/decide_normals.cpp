// The decisions a unit normal map needs before its slopes can be read.
#include "heightmap/height_decisions.h"

void DecideNormals(slope_source& source, bool convention_auto, height_decisions& decisions)
{
    if (source.encoding == slope_encoding::bytes)
        return;
    source.codes = CodesOf(MeasureCodes(source));
    decisions.codes_measured = true;
    decisions.codes = source.codes;
    if (!convention_auto)
        return;
    decisions.convention = ConventionOf(MeasureConvention(source));
    decisions.convention_measured = true;
    source.encoding = decisions.convention.encoding;
}
