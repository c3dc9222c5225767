#include "layout/objects/ObjectViewGeometry.h"

#include <algorithm>
#include <cmath>

using Quarn::Coord;
using Quarn::CoordRect;
using Quarn::CoordSize;

namespace PortalRowGeometry {

std::optional<RowAt> RowAtPosition(Coord y, Coord rowHeight, int64_t rowLimit) {
    if (rowHeight <= 0) return std::nullopt;
    const int64_t index = static_cast<int64_t>(std::trunc(double(y) / double(rowHeight)));
    if (index < 0 || index >= rowLimit) return std::nullopt;
    return RowAt{index, -std::fmod(double(y), double(rowHeight))};
}

} // namespace PortalRowGeometry

bool ButtonContentLayout::MeasuresWidth() const {
    return !IsVertical() && (textAlign == 2 || (textAlign == 4 && iconPosition == 4));
}

bool ButtonContentLayout::MeasuresHeight() const {
    return IsVertical() && !((textVerticalAlign == 2 && iconPosition == 3) ||
                             (textVerticalAlign == 0 && iconPosition == 2));
}

CoordRect ButtonContentLayout::LabelBox() const {
    CoordRect label{0, 0, contentWidth, contentHeight};
    if (iconPosition == 4 || iconPosition == 5) label.width = label.width - (IconBox() + iconSpacing);
    if (IsVertical()) label.height = label.height - (IconBox() + iconSpacing);
    return label;
}

ButtonContentLayout::Placed ButtonContentLayout::ArrangeMeasured(std::optional<CoordSize> text) const {
    Placed placed;
    placed.icon = {0, 0, IconBox(), IconBox()};
    placed.label = LabelBox();
    if (iconPosition != 4 && iconPosition != 5) placed.icon.width = contentWidth;
    if (!IsVertical()) placed.icon.height = contentHeight;
    if (text) {
        if (MeasuresWidth()) placed.label.width = text->width;
        if (MeasuresHeight()) placed.label.height = text->height;
    }
    if (iconPosition >= 2 && iconPosition <= 5) {
        const bool iconFirst = iconPosition == 4 || iconPosition == 2;
        CoordRect& first = iconFirst ? placed.icon : placed.label;
        CoordRect& second = iconFirst ? placed.label : placed.icon;
        if (!IsVertical()) {
            const double free = std::max(0.0, double(contentWidth) - (first.width + second.width + iconSpacing));
            first.x = textAlign == 1 || textAlign == 4 ? 0.0 : textAlign == 3 ? free : free / 2;
            second.x = first.x + first.width + iconSpacing;
        } else {
            const double free =
                std::max(0.0, double(contentHeight) - (first.height + second.height + iconSpacing));
            first.y = textVerticalAlign == 0 ? 0.0 : textVerticalAlign == 2 ? free : free / 2;
            second.y = first.y + first.height + iconSpacing;
        }
    }
    for (CoordRect* box : {&placed.icon, &placed.label}) {
        box->x = box->x + paddingLeft;
        box->y = box->y + paddingTop;
    }
    return placed;
}

CoordRect FitButtonWidthToText(const CoordRect& frame, Coord textWidth, Coord insets, Coord designedWidth,
                               int32_t alignment, bool layoutMode) {
    if (layoutMode) return frame;
    const double width = std::max(std::ceil(double(textWidth) + insets), double(designedWidth));
    if (width == double(frame.width)) return frame;
    CoordRect fitted = frame;
    fitted.width = width;
    if (alignment == 2)
        fitted.x = frame.x + (frame.width - width) / 2;
    else if (alignment == 3)
        fitted.x = frame.Right() - width;
    return fitted;
}

CoordRect FitButtonHeightToText(const CoordRect& frame, Coord textHeight, Coord insets, Coord designedHeight,
                                Coord maxBottom, bool layoutMode) {
    if (layoutMode) return frame;
    const double wanted = std::min(std::ceil(double(textHeight) + insets), double(maxBottom) - frame.y);
    CoordRect fitted = frame;
    fitted.height = std::max(wanted, double(designedHeight));
    return fitted;
}

CoordRect LineDisplayRect(const CoordRect& blockRect, double lineWidth) {
    int64_t w = static_cast<int64_t>(std::trunc(lineWidth));
    if (w <= 0) w = 1;
    CoordRect r = blockRect;
    const double d = double(w / 2 + 1);
    if (double(w) > r.width) {
        r.x = r.x - d;
        r.width = r.width + 2 * d;
    }
    if (double(w) > r.height) {
        r.y = r.y - d;
        r.height = r.height + 2 * d;
    }
    const double all = double(w) / std::sqrt(2.0);
    return {r.x - all, r.y - all, r.width + 2 * all, r.height + 2 * all};
}
