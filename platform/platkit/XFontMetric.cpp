/*
 * Takes a line's leading as part of its descent, never going below the style's own descent.
 */
#include "platkit/XFontMetric.h"

#include <algorithm>

double XFontMetric::GetDescentForLine(bool withLeading) const {
    const double descent = mMetrics.GetDescent(mStyle);
    if (!withLeading) return descent;
    return std::max(descent, mMetrics.GetLineHeight(mStyle) - GetAscent());
}
