/*
 * Works out, from plain rectangles and without keeping any state, where a popover goes beside its
 * button. The visible area is inset first, then the button becomes an anchor in it, which may
 * change the edge asked for. Compute takes that anchor, edge and area, tries the sides through
 * TryEdge and falls back to a placement without an arrow. SplitFrame last divides the chosen
 * rectangle into the view's frame and the box it draws.
 */
#include "layout/objects/PopoverPlacement.h"

#include <algorithm>
#include <cmath>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::CoordSize;

namespace {

constexpr double A = PopoverPlacement::kArrowSize;

bool IsVerticalEdge(int32_t edge) { return edge % 2 != 0; }

// Takes a low end above the high one, which std::clamp does not allow: value 50 between 5 and -20
// gives 5.
double Clamp(double value, double low, double high) {
    // The low end wins when the room is smaller than the popover.
    return std::max(low, std::min(value, high));
}

// Rectangles that only touch count as apart. The empty result is told by its size, which is what
// the callers test.
CoordRect Intersect(const CoordRect& a, const CoordRect& b) {
    const double left = std::max(double(a.x), double(b.x)), top = std::max(double(a.y), double(b.y));
    const double right = std::min(double(a.Right()), double(b.Right()));
    const double bottom = std::min(double(a.Bottom()), double(b.Bottom()));
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

} // namespace

CoordRect PopoverPlacement::InsetArea(const CoordRect& visible) {
    // An area less than twice the inset wide gets width 0, not a negative one: 8 wide gives max(0,
    // 8 - 10) = 0.
    return {double(visible.x) + kInset, double(visible.y) + kInset, std::max(0.0, double(visible.width) - 2 * kInset),
            std::max(0.0, double(visible.height) - 2 * kInset)};
}

// `edge` is read and written: it changes only when the button begins past a side of the area. With
// an area {5, 5, 300, 200} and a button {20, 400, 80, 20}, the button lies below, so the edge
// becomes kTop and the anchor {60, 204, 1, 1}.
CoordRect PopoverPlacement::AnchorRect(const std::optional<CoordRect>& button, const CoordRect& area, int32_t& edge) {
    if (!button) return {};
    const CoordRect inside = Intersect(*button, area);
    if (double(inside.width) > 0 && double(inside.height) > 0) return inside;
    // Scrolled out: a point on the area's edge nearest the button, the
    // popover opening back towards it.
    double top = 0, left = 0;
    if (double(area.y) > double(button->y)) {
        top = area.y;
        edge = kBottom;
    } else if (double(button->y) > double(area.Bottom()) - 1) {
        top = double(area.Bottom()) - 1;
        edge = kTop;
    } else {
        top = std::min(double(button->y) + double(button->height) / 2, double(area.Bottom()) - 1);
    }
    // Tested after the vertical sides, so a button past a corner ends with the left or right edge.
    if (double(area.x) > double(button->x)) {
        left = area.x;
        edge = kRight;
    } else if (double(button->x) > double(area.Right()) - 1) {
        left = double(area.Right()) - 1;
        edge = kLeft;
    } else {
        left = std::min(double(button->x) + double(button->width) / 2, double(area.Right()) - 1);
    }
    // One point wide and high, not empty: Compute takes an empty anchor for no button at all.
    return {left, top, 1, 1};
}

// Checks the room on one side first, then cuts the rectangle back from the obstacles. `rect` may
// have been written even when the answer is false, so it counts only on true.
bool PopoverPlacement::TryEdge(int32_t edge, CoordRect& rect, const std::vector<CoordRect>& obstacles,
                               const CoordRect& area, const CoordRect& anchor, CoordSize beside,
                               CoordSize aboveOrBelow) {
    const double midY = double(anchor.y) + double(anchor.height) / 2;
    const double midX = double(anchor.x) + double(anchor.width) / 2;
    // Both sizes come with the arrow's length in them; w and h are the body alone. A 200 x 100
    // popover arrives as 211 x 100 in `beside` and gives w = 200, h = 100.
    const double w = IsVerticalEdge(edge) ? double(aboveOrBelow.width) : double(beside.width) - A;
    const double h = IsVerticalEdge(edge) ? double(aboveOrBelow.height) - A : double(beside.height);
    // Centred on the anchor, then pushed back into the area: middle 30 and height 100 give -20,
    // which becomes 5 in an area that starts at 5.
    const auto besideY = [&] { return Clamp(midY - h / 2, area.y, double(area.Bottom()) - h); };
    const auto aboveX = [&] { return Clamp(midX - w / 2, area.x, double(area.Right()) - w); };
    switch (edge) {
    case kRight:
        if (double(anchor.Right()) + w + A > double(area.Right())) return false;
        rect = {anchor.Right(), besideY(), w + A, h};
        break;
    case kBottom:
        if (double(anchor.Bottom()) + h + A > double(area.Bottom())) return false;
        rect = {aboveX(), anchor.Bottom(), w, h + A};
        break;
    case kLeft:
        if (double(anchor.x) - (w + A) < double(area.x)) return false;
        rect = {double(anchor.x) - (w + A), besideY(), w + A, h};
        break;
    case kTop:
        if (double(anchor.y) - (h + A) < double(area.y)) return false;
        rect = {aboveX(), double(anchor.y) - (h + A), w, h + A};
        break;
    default:
        return false;
    }
    bool fits = true;
    // The cuts add up, as each obstacle is tested against the rectangle the former ones left. Only
    // the height shrinks; the width stays.
    for (const CoordRect& obstacle : obstacles) {
        const CoordRect hit = Intersect(obstacle, rect);
        if (double(hit.width) <= 0 || double(hit.height) <= 0) continue;
        // Taken before the cut: moving y alone would move the bottom along with it.
        const double bottom = rect.Bottom();
        if (edge == kRight || edge == kLeft) {
            // An obstacle across the anchor's middle line would lie where the arrow points, so the
            // side is given up.
            if (double(hit.y) <= midY && midY <= double(hit.Bottom()))
                fits = false;
            else if (double(hit.y) > midY)
                rect.height = double(hit.y) - double(rect.y);
            else {
                rect.y = hit.Bottom();
                rect.height = bottom - double(rect.y);
            }
        } else if (edge == kBottom) {
            if (double(hit.y) <= double(rect.y))
                fits = false;
            else
                rect.height = double(hit.y) - double(rect.y);
        } else {
            // Above the button the bottom must stay at the anchor, so the cut moves the top down.
            if (double(hit.Bottom()) >= bottom)
                fits = false;
            else {
                rect.y = hit.Bottom();
                rect.height = bottom - double(rect.y);
            }
        }
    }
    return fits;
}

PopoverPlacement::Result PopoverPlacement::Compute(CoordSize size, int32_t edge, const CoordRect& anchor,
                                                   const CoordRect& area, const std::vector<CoordRect>& obstacles) {
    const double w = size.width, h = size.height, pw = area.width, ph = area.height;
    // Only the dimension along the button's side is cut to the area. The other is left whole, so
    // that TryEdge can refuse a side that is too short.
    const CoordSize aboveOrBelow{std::min(w, pw), h + A};
    const CoordSize beside{w + A, std::min(h, ph)};
    const CoordSize plain{std::min(w, pw), std::min(h, ph)};
    Result result;
    result.edge = edge;
    const auto rounded = [](CoordRect r) {
        r.x = std::round(double(r.x));
        r.y = std::round(double(r.y));
        return r;
    };
    if (double(anchor.width) <= 0 || double(anchor.height) <= 0) {
        const double x = std::min(std::max(0.0, double(area.x)), double(area.Right()) - double(plain.width));
        const double y = std::min(std::max(0.0, double(area.y)), double(area.Bottom()) - double(plain.height));
        result.rect = rounded({x, y, plain.width, plain.height});
        result.noArrow = true;
        result.arrow = ArrowPoint(result.rect, edge, anchor, true);
        return result;
    }
    const int32_t third = IsVerticalEdge(edge) ? kRight : kTop;
    // The edge asked for, its opposite, then the other two: kBottom gives 1, 3, 0, 2 and kRight
    // gives 0, 2, 3, 1.
    const int32_t order[] = {edge, (edge + 2) % 4, third, (third + 2) % 4};
    for (int32_t tried : order) {
        CoordRect rect;
        result.edge = tried;
        if (TryEdge(tried, rect, obstacles, area, anchor, beside, aboveOrBelow)) {
            result.rect = rounded(rect);
            result.arrow = ArrowPoint(result.rect, tried, anchor, false);
            return result;
        }
    }
    // No side took it: the popover covers the area from its top left, and the edge stays the last
    // one tried.
    result.rect = rounded({area.x, area.y, plain.width, plain.height});
    result.noArrow = true;
    result.arrow = ArrowPoint(result.rect, result.edge, anchor, true);
    return result;
}

// The arrow points at the middle of what anchor and popover share. An anchor from y 100 to 120
// beside a rectangle from 60 to 160 gives 110 - 60 = 50. On the left and top edges the rectangle's
// whole size is the tip, as it still counts the arrow space the frame loses.
CoordPoint PopoverPlacement::ArrowPoint(const CoordRect& rect, int32_t edge, const CoordRect& anchor, bool noArrow) {
    if (noArrow) return {-A, -A};
    if (double(anchor.width) <= 0 || double(anchor.height) <= 0) return {0, 0};
    const auto middleOfOverlap = [](double a0, double a1, double b0, double b1) {
        return (std::max(a0, b0) + std::min(a1, b1)) / 2;
    };
    if (edge == kRight || edge == kLeft) {
        const double y = middleOfOverlap(anchor.y, anchor.Bottom(), rect.y, rect.Bottom()) - double(rect.y);
        return {edge == kRight ? -A : double(rect.width), y};
    }
    const double x = middleOfOverlap(anchor.x, anchor.Right(), rect.x, rect.Right()) - double(rect.x);
    return {x, edge == kBottom ? -A : double(rect.height)};
}

// For kBottom, a placed rectangle {50, 100, 200, 111} gives the frame {50, 111, 200, 100} and the
// box {0, -11, 200, 111}.
void PopoverPlacement::SplitFrame(const Result& placed, CoordRect& frame, CoordRect& box,
                                  std::optional<double> shadowOutset, CoordPoint shadowOffset) {
    frame = placed.rect;
    box = {0, 0, placed.rect.width, placed.rect.height};
    if (!placed.noArrow) {
        switch (placed.edge) {
        case kRight:
            frame.x = double(frame.x) + A;
            frame.width = double(frame.width) - A;
            box.x = -A;
            break;
        case kBottom:
            frame.y = double(frame.y) + A;
            frame.height = double(frame.height) - A;
            box.y = -A;
            break;
        case kLeft:
            frame.width = double(frame.width) - A;
            break;
        case kTop:
            frame.height = double(frame.height) - A;
            break;
        default:
            break;
        }
    }
    // The box keeps the whole rect: in the frame's coordinates it reaches
    // back over the arrow on the arrow's side.
    if (double(frame.width) <= 0 || double(frame.height) <= 0) frame = {frame.x, frame.y, 0, 0};
    if (double(box.width) <= 0 || double(box.height) <= 0) box = {box.x, box.y, 0, 0};
    // The box grows to hold both itself and its shadow: outset 4 and offset {0, 2} turn {0, -11,
    // 200, 111} into {-4, -13, 208, 119}.
    if (shadowOutset) {
        const double o = *shadowOutset;
        const CoordRect shadow{double(box.x) - o + double(shadowOffset.x), double(box.y) - o + double(shadowOffset.y),
                               double(box.width) + 2 * o, double(box.height) + 2 * o};
        const double left = std::min(double(box.x), double(shadow.x)), top = std::min(double(box.y), double(shadow.y));
        const double right = std::max(double(box.Right()), double(shadow.Right()));
        const double bottom = std::max(double(box.Bottom()), double(shadow.Bottom()));
        box = {left, top, right - left, bottom - top};
    }
}
