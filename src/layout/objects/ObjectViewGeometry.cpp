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

namespace {

/// The turn's direction of the label's x axis on the screen (its y axis is
/// that turned a further quarter clockwise).
struct Turn {
    double cos{1}, sin{0};
    explicit Turn(int32_t rotation) {
        const double radians = double(rotation) / 10.0 * std::acos(-1.0) / 180.0;
        // Quarter turns are exact: no stray fraction of a point.
        cos = std::round(std::cos(radians) * 1e12) / 1e12;
        sin = std::round(std::sin(radians) * 1e12) / 1e12;
    }
    /// The label's unturned size for a frame that covers the turned label.
    CoordSize Unturned(const CoordRect& frame) const {
        // Only quarter turns are stored; any other turn is taken as the
        // nearest of them.
        return std::abs(sin) > std::abs(cos) ? CoordSize{frame.height, frame.width}
                                             : CoordSize{frame.width, frame.height};
    }
    /// The frame covering a label of that unturned size turned around the centre.
    CoordRect Covering(double cx, double cy, double width, double height) const {
        const double w = std::abs(cos) * width + std::abs(sin) * height;
        const double h = std::abs(sin) * width + std::abs(cos) * height;
        return {cx - w / 2, cy - h / 2, w, h};
    }
};

/// The frame after the label's unturned box grew by dw across and dh down,
/// its centre moved by shift along its own x axis and shiftDown along its y axis.
CoordRect Regrown(const CoordRect& frame, const Turn& turn, double width, double height, double shift,
                  double shiftDown) {
    const double cx = double(frame.x) + double(frame.width) / 2 + shift * turn.cos - shiftDown * turn.sin;
    const double cy = double(frame.y) + double(frame.height) / 2 + shift * turn.sin + shiftDown * turn.cos;
    return turn.Covering(cx, cy, width, height);
}

} // namespace

CoordRect FitButtonWidthToText(const CoordRect& frame, Coord textWidth, Coord insets, const CoordRect& designed,
                               int32_t alignment, int32_t rotation, bool layoutMode) {
    if (layoutMode) return frame;
    const Turn turn(rotation);
    const CoordSize size = turn.Unturned(frame);
    const double width =
        std::max(std::ceil(double(textWidth) + insets), double(turn.Unturned(designed).width));
    const double change = width - double(size.width);
    if (change == 0) return frame;
    // The kept edge stays where it is: the centre moves by half the change
    // towards the label's end (left kept), not at all, or towards its start.
    const double shift = alignment == 2 ? 0.0 : alignment == 3 ? -change / 2 : change / 2;
    return Regrown(frame, turn, width, size.height, shift, 0);
}

CoordRect FitButtonHeightToText(const CoordRect& frame, Coord textHeight, Coord insets, const CoordRect& designed,
                                Coord maxBottom, int32_t rotation, bool layoutMode) {
    if (layoutMode) return frame;
    const Turn turn(rotation);
    const CoordSize size = turn.Unturned(frame);
    double wanted = std::ceil(double(textHeight) + insets);
    // How far the frame's bottom moves for each point the label grows down:
    // all of it unturned, none once the label's top no longer faces up.
    const double bottomShare = (turn.cos + std::abs(turn.cos)) / 2;
    if (bottomShare > 0)
        wanted = std::min(wanted, double(size.height) + (double(maxBottom) - double(frame.Bottom())) / bottomShare);
    const double height = std::max(wanted, double(turn.Unturned(designed).height));
    const double change = height - double(size.height);
    if (change == 0) return frame;
    return Regrown(frame, turn, size.width, height, 0, change / 2);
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
