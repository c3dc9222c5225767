/*
 * Draws a popover as one closed outline in which the arrow interrupts a side of a rounded
 * rectangle. ComputeArrow works out the arrow's triangle from rectangle, radii and placement; Emit
 * and IsPointInArrow both start from it, so drawing and hit testing agree on its shape. The
 * renderer feeds Emit with PathRect and PathRadii, which depend on mInnerPass. Paint switches that
 * flag to run PaintBorders twice, first for the own box and then for the inner-border box nested
 * inside it.
 */
#include "layout/render/boxes/PopoverBoxRenderer.h"

#include "layout/render/boxes/StyleImagedBox.h"
#include "viewkit/IGraphics.h"

#include <algorithm>
#include <cmath>

using Quarn::CoordPoint;
using Quarn::CoordRect;

namespace {

constexpr double L = PopoverOutline::kArrowLength;
constexpr double B = PopoverOutline::kArrowHalfBase;

/// An arc of radius r at the corner, from the line coming from the current
/// point to the line going towards `to`, as a quarter-circle curve.
void ArcAtCorner(IGraphics& g, CoordPoint from, CoordPoint corner, CoordPoint to, double r) {
    // Gives a zero vector for two coinciding points, so that the division by the length is
    // skipped.
    const auto unit = [](CoordPoint a, CoordPoint b) {
        const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
        return length > 0 ? CoordPoint{dx / length, dy / length} : CoordPoint{0, 0};
    };
    // A square corner needs no curve: the line simply runs to the corner point.
    if (r <= 0) {
        g.AddLineToPoint(corner);
        return;
    }
    // Both directions lead away from the corner, and only the direction of `from` and `to` counts,
    // not their distance. With the corner at (0, 0), `from` at (0, 50), `to` at (10, 0) and r =
    // 10, the curve starts at (0, 10) and ends at (10, 0), with control points at about (0, 4.48)
    // and (4.48, 0).
    const CoordPoint in = unit(corner, from), out = unit(corner, to);
    const CoordPoint start{corner.x + in.x * r, corner.y + in.y * r};
    const CoordPoint end{corner.x + out.x * r, corner.y + out.y * r};
    constexpr double kK = 0.5523; // a quarter circle's control distance, as a part of the radius
    g.AddLineToPoint(start);
    g.AddCurveToPoint({start.x - in.x * r * kK, start.y - in.y * r * kK},
                      {end.x - out.x * r * kK, end.y - out.y * r * kK}, end);
}

// Half the absolute cross-product sum, so the order of the corners does not matter: (0, 0), (4,
// 0), (0, 4) gives 8.
double Area(CoordPoint a, CoordPoint b, CoordPoint c) {
    return std::fabs(a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y)) / 2;
}

} // namespace

PopoverOutline::Arrow PopoverOutline::ComputeArrow(const CoordRect& rect, const std::array<double, 4>& radii,
                                                   const PopoverArrowPlacement& arrow) {
    Arrow result;
    const double x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    const int32_t e = arrow.edge;
    // Any side outside 0 to 3, such as the -1 of a host without an arrow, leaves `has` false.
    if (e < 0 || e > 3) return result;
    // Only the coordinate along the side is used; how far the target lies from that side has no
    // effect.
    double t = (e == 0 || e == 2) ? double(arrow.point.y) : double(arrow.point.x);
    // A target level with a corner counts as beyond the side too, so the arrow is dropped and not
    // pushed back into range.
    const bool outside = (e == 0 || e == 2) ? (t >= y + h || t <= y) : (t <= x || t >= x + w);
    if (outside) return result;
    const auto [tl, tr, br, bl] = radii;
    double lo = 0, hi = 0;
    // The tip's range leaves room for half the base next to each rounded corner. On a top side
    // from 0 to 200 with radii of 10 it runs from 10 + B to 190 - B, so a target at 3 puts the tip
    // at 10 + B.
    switch (e) {
    case 0: lo = y + tl + B; hi = y + h - bl - B; break;
    case 1: lo = x + tl + B; hi = x + w - tr - B; break;
    case 2: lo = y + tr + B; hi = y + h - br - B; break;
    default: lo = x + bl + B; hi = x + w - br - B; break;
    }
    t = t < lo ? lo : (t > hi ? hi : t);
    result.has = true;
    // The points follow the direction in which Emit walks the outline: up the left side, right
    // along the top, down the right side and left along the bottom. Reversing a triple would make
    // the outline cross itself at the arrow's base.
    switch (e) {
    case 0: result.points = {CoordPoint{x, t + B}, CoordPoint{x - L, t}, CoordPoint{x, t - B}}; break;
    case 1: result.points = {CoordPoint{t - B, y}, CoordPoint{t, y - L}, CoordPoint{t + B, y}}; break;
    case 2: result.points = {CoordPoint{x + w, t - B}, CoordPoint{x + w + L, t}, CoordPoint{x + w, t + B}}; break;
    default: result.points = {CoordPoint{t + B, y + h}, CoordPoint{t, y + h + L}, CoordPoint{t - B, y + h}}; break;
    }
    return result;
}

void PopoverOutline::Emit(IGraphics& g, const CoordRect& rect, const std::array<double, 4>& radii,
                          const PopoverArrowPlacement& placement) {
    const Arrow arrow = ComputeArrow(rect, radii, placement);
    const double x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    // Adds the arrow's three points if it stands on this side. It is called before the corner that
    // ends the side, which keeps the outline in order.
    const auto arrowOn = [&](int32_t edge) {
        if (!arrow.has || placement.edge != edge) return;
        for (const CoordPoint& point : arrow.points) g.AddLineToPoint(point);
    };
    // `current` follows the last point added, because ArcAtCorner takes the direction of the
    // incoming line from it. After an arrow that is the second base point, otherwise the end of
    // the previous corner's curve.
    CoordPoint current{x, y + h - L};
    g.MoveToPoint(current);
    arrowOn(0);
    if (arrow.has && placement.edge == 0) current = arrow.points[2];
    ArcAtCorner(g, current, {x, y}, {x + radii[0], y}, radii[0]);
    arrowOn(1);
    current = arrow.has && placement.edge == 1 ? arrow.points[2] : CoordPoint{x + radii[0], y};
    ArcAtCorner(g, current, {x + w, y}, {x + w, y + radii[1]}, radii[1]);
    arrowOn(2);
    current = arrow.has && placement.edge == 2 ? arrow.points[2] : CoordPoint{x + w, y + radii[1]};
    ArcAtCorner(g, current, {x + w, y + h}, {x + w - radii[2], y + h}, radii[2]);
    arrowOn(3);
    current = arrow.has && placement.edge == 3 ? arrow.points[2] : CoordPoint{x + w - radii[2], y + h};
    ArcAtCorner(g, current, {x, y + h}, {x, y + h - radii[3]}, radii[3]);
    // Closing draws the last stretch, from the bottom-left corner up to the starting point on the
    // left side.
    g.ClosePath();
}

bool PopoverOutline::IsPointInArrow(CoordPoint point, const CoordRect& rect, const std::array<double, 4>& radii,
                                    const PopoverArrowPlacement& placement) {
    const Arrow arrow = ComputeArrow(rect, radii, placement);
    if (!arrow.has) return false;
    const auto& [a, b, c] = arrow.points;
    // A triangle shrunk to one point has area 0, and so have the three partial triangles built on
    // it, so the sum below would match for every point.
    if (a == b && b == c) return false;
    return Area(a, b, c) == Area(point, b, c) + Area(a, point, c) + Area(a, b, point);
}

PopoverBoxRenderer::PopoverBoxRenderer(IGraphics* graphics, const StyleImagedBox* ownBox,
                                       const StyleImagedBox* innerBox, const PopoverArrowPlacement& arrow)
    : CSSBoxRenderer(graphics, ownBox), mInnerBox(innerBox), mArrow(arrow) {}

// The inner pass reads its style from the inner-border box when there is one; otherwise the base
// class chooses.
const StyleImagedBox* PopoverBoxRenderer::GetStyleBox() const {
    if (mInnerPass && mInnerBox) return mInnerBox;
    return CSSBoxRenderer::GetStyleBox();
}

// The tint applies to the inner pass alone; the own box's ring keeps the base class's colour.
igColor PopoverBoxRenderer::GetBorderColor(const BorderSide& side) const {
    if (mInnerPass && tintColor) return *tintColor;
    return CSSBoxRenderer::GetBorderColor(side);
}

// Both passes start from the own box's rectangle or its override; the inner box's own rectangle is
// not used. With the own box 100 wide, its side borders 2 and the inner box's 3, the own ring lies
// between widths 100 and 96 and the inner ring between 96 and 90.
CoordRect PopoverBoxRenderer::PathRect(bool inner) const {
    CoordRect rect = rectOverride ? *rectOverride : (styleBox ? styleBox->rect : CoordRect{});
    const auto inset = [&](const StyleImagedBox* box) {
        if (!box) return;
        const BoxBorderSet& b = box->borders;
        rect = {rect.x + b.LeftWidth(), rect.y + b.TopWidth(), rect.width - b.LeftWidth() - b.RightWidth(),
                rect.height - b.TopWidth() - b.BottomWidth()};
    };
    if (mInnerPass) inset(styleBox);
    if (inner) inset(GetStyleBox());
    return rect;
}

// An elliptical corner is reduced to its shorter radius. Each border crossed on the way in takes
// off its top or bottom width, while left and right widths play no part: a radius of 10 inside
// borders of 2 and 3 becomes 5. The result stops at 0, which ArcAtCorner draws as a square corner.
std::array<double, 4> PopoverBoxRenderer::PathRadii(bool inner) const {
    const StyleImagedBox* box = GetStyleBox();
    if (!box) return {};
    const Quarn::CoordSize corners[4] = {TopLeftRadius(), TopRightRadius(), BottomRightRadius(), BottomLeftRadius()};
    std::array<double, 4> radii{};
    for (size_t i = 0; i < 4; ++i) {
        double r = std::min(double(corners[i].width), double(corners[i].height));
        const bool top = i < 2;
        const auto reduce = [&](const StyleImagedBox* by) {
            if (by) r -= top ? by->borders.TopWidth() : by->borders.BottomWidth();
        };
        if (mInnerPass) reduce(styleBox);
        if (inner) reduce(box);
        radii[i] = std::max(0.0, r);
    }
    return radii;
}

void PopoverBoxRenderer::EmitOuterPath() {
    if (graphics) PopoverOutline::Emit(*graphics, PathRect(false), PathRadii(false), mArrow);
}

// The arrow is computed afresh on the smaller rectangle, so its base moves inwards with the side
// and the ring follows the arrow round.
void PopoverBoxRenderer::EmitInnerPath(bool) {
    if (graphics) PopoverOutline::Emit(*graphics, PathRect(true), PathRadii(true), mArrow);
}

// The part between the corners: the larger radius at each end is cut off. A width of 100 with left
// radii of 10 and 20 and right radii of 5 leaves 75, starting 20 in. Overlapping radii give a size
// of 0, not a negative one.
CoordRect PopoverBoxRenderer::GetHomogeneousRect(bool) const {
    const CoordRect rect = PathRect(false);
    const Quarn::CoordSize tl = TopLeftRadius(), tr = TopRightRadius(), br = BottomRightRadius(),
                           bl = BottomLeftRadius();
    const double left = std::max(tl.width, bl.width), right = std::max(tr.width, br.width);
    const double top = std::max(tl.height, tr.height), bottom = std::max(bl.height, br.height);
    return {rect.x + left, rect.y + top, std::max(0.0, double(rect.width) - left - right),
            std::max(0.0, double(rect.height) - top - bottom)};
}

CoordRect PopoverBoxRenderer::GetPaintBounds() const {
    return PathRect(true).Outset(PopoverOutline::kArrowLength, PopoverOutline::kArrowLength);
}

// Paints the border of the box that the current pass selects, so Paint calls it once per pass.
void PopoverBoxRenderer::PaintBorders() {
    const StyleImagedBox* box = GetStyleBox();
    if (!box || !graphics) return;
    // A border picture replaces the ring; the clip that shapes it is undone by RestoreState before
    // returning.
    if (box->borders.HasBorderImage()) {
        // The picture fills the outline, arrow and all.
        graphics->SaveState();
        graphics->BeginPath();
        EmitOuterPath();
        graphics->IntersectClipWithCurrentPath();
        graphics->DrawImagedBox(GetPaintBounds(), box->borders.borderImage);
        graphics->RestoreState();
        return;
    }
    // The top side sets colour, style and stroke width for the whole ring, because the outline is
    // stroked in one go. The ring's shape still comes from all four widths, through the two paths.
    BorderSide line = box->borders.top;
    line.width = box->borders.TopWidth();
    // With the top hidden, a solid white line of width 1 takes the place of the style's line.
    if (hideTop) line = BorderSide{igColor::kWhite, 1, Quarn::OVStyle::kBorderSolid};
    const igColor color = GetBorderColor(line);
    if (color.alpha <= 0 || PathRect(false).IsEmpty() || line.width <= 0) return;
    // The ring between the two outlines, drawn in the line's style.
    graphics->SaveState();
    graphics->BeginPath();
    EmitOuterPath();
    EmitInnerPath(false);
    graphics->IntersectClipWithCurrentPath();
    StrokeBorder(line, float(line.width.Value()), true);
    graphics->RestoreState();
}

CoordRect PopoverBoxRenderer::GetShadowRect(const BoxShadow& shadow, const CoordRect*, bool inner) const {
    // Around the arrow too.
    const CoordRect bounds = GetPaintBounds();
    // The caller's rectangle is ignored in favour of the paint bounds.
    return CSSBoxRenderer::GetShadowRect(shadow, &bounds, inner);
}

void PopoverBoxRenderer::Paint() {
    if (!graphics || !styleBox) return;
    // The background and the first ring need the own box's geometry, so the flag is cleared first.
    // It is cleared again at the end, since the path and style methods read it whenever they are
    // called.
    mInnerPass = false;
    PaintBackground();
    PaintBorders();
    mInnerPass = true;
    PaintBorders();
    mInnerPass = false;
}
