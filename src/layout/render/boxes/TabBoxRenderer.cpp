/*
 * Builds the joined outline of a tab and its page body from a TabShape and paints it in up to two
 * passes. Paint runs the outer pass for styleBox, then, if there is an inner box, sets mInnerPass
 * and paints that box's layers and border. That flag is the shared state: GetStyleBox,
 * GetBorderColor, InsetForPass and AdjustRadius read it, so the same path code yields an outline
 * one border further in. TabRect and PanelRect supply the two rectangles, and EmitTabPath joins
 * them into one closed path.
 */
#include "layout/render/boxes/TabBoxRenderer.h"

#include "layout/render/boxes/StyleImagedBox.h"
#include "viewkit/IGraphics.h"

#include <algorithm>

using Quarn::Coord;
using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::CoordSize;

namespace {

/// Insets left, top and right by w, and the bottom by `bottom`.
CoordRect InsetSides(const CoordRect& rect, double w, double bottom) {
    return {rect.x + w, rect.y + w, rect.width - 2 * w, rect.height - w - bottom};
}

// Zero counts as rounded: the curve's points then coincide at the corner and draw nothing extra.
// Only a negative radius skips the curve.
bool Rounded(CoordSize radius) {
    return radius.width >= 0 && radius.height >= 0;
}

} // namespace

// Both boxes are held as bare pointers and must outlive the renderer, while the shape is copied. A
// null inner box makes Paint leave out the inner pass.
TabBoxRenderer::TabBoxRenderer(IGraphics* graphics, const StyleImagedBox* outerBox, const StyleImagedBox* innerBox,
                               const TabShape& shape)
    : CSSBoxRenderer(graphics, outerBox), mInnerBox(innerBox), mShape(shape) {}

double TabBoxRenderer::BorderWidthOf(const StyleImagedBox* box) {
    return box ? double(box->borders.TopWidth()) : 0.0;
}

// Falls back to the base class's box when the inner pass is switched on without an inner box.
const StyleImagedBox* TabBoxRenderer::GetStyleBox() const {
    if (mInnerPass && mInnerBox) return mInnerBox;
    return CSSBoxRenderer::GetStyleBox();
}

// The tint replaces border colours in the inner pass only; the outer border keeps the base class's
// colour.
igColor TabBoxRenderer::GetBorderColor(const BorderSide& side) const {
    if (mInnerPass && tintColor) return *tintColor;
    return CSSBoxRenderer::GetBorderColor(side);
}

CoordRect TabBoxRenderer::InsetForPass(CoordRect rect, bool inner, bool growDown) const {
    // The inner pass works inside the outer box's border; `inner` goes on
    // inside the current box's.
    const auto inset = [&](double w) {
        // With growDown the bottom inset is -w, so the height stays and the rectangle moves down
        // by w. For w = 3, a tab from y 0 to 20 becomes 3 to 23, which meets a body whose top
        // moved from 20 to 23.
        rect = InsetSides(rect, w, growDown ? -w : w).Intersection(mShape.panelBounds);
    };
    if (mInnerPass) inset(BorderWidthOf(styleBox));
    if (inner) inset(BorderWidthOf(GetStyleBox()));
    return rect;
}

CoordRect TabBoxRenderer::TabRect(bool inner) const {
    const CoordRect& panel = mShape.panelBounds;
    const CoordRect& control = mShape.controlBounds;
    double y = panel.y;
    // Only the top drops: the height is measured from y to the strip's foot, so a 20 high strip
    // gives an 18 high tab that still touches the body.
    if (mShape.classicTheme && !mShape.front) y += kClassicBackTabDrop;
    const CoordRect tab{control.x + mShape.tabLeft, y, mShape.tabWidth, double(control.y) + mShape.stripHeight - y};
    // The tab grows down into the body by the border it loses at its top.
    return InsetForPass(tab.Intersection(panel), inner, true);
}

CoordRect TabBoxRenderer::PanelRect(bool inner) const {
    const CoordRect& panel = mShape.panelBounds;
    const double top = double(mShape.controlBounds.y) + mShape.stripHeight;
    const CoordRect body{panel.x, top, panel.width, double(panel.Bottom()) - top};
    return InsetForPass(body.Intersection(panel), inner, false);
}

// Shrinks a radius by the same widths InsetForPass uses, keeping nested outlines parallel. With
// radius 10, outer border 2 and inner border 3, the outer pass uses 10 and 8, the inner pass 8 and
// 5. If either dimension is used up, the corner turns square.
CoordSize TabBoxRenderer::AdjustRadius(CoordSize radius, bool inner) const {
    double w = 0;
    if (mInnerPass) w += BorderWidthOf(styleBox);
    if (inner) w += BorderWidthOf(GetStyleBox());
    const CoordSize adjusted{radius.width - w, radius.height - w};
    if (adjusted.width <= 0 || adjusted.height <= 0) return {};
    return adjusted;
}

void TabBoxRenderer::EmitOuterPath() {
    EmitTabPath(false);
}

// The fill flag is ignored, so fills and borders share one inner outline.
void TabBoxRenderer::EmitInnerPath(bool) {
    EmitTabPath(true);
}

void TabBoxRenderer::EmitTabPath(bool inner) {
    // The radii come from the outer box in both passes; the inner box adds only its border width,
    // through AdjustRadius.
    const StyleImagedBox* outer = styleBox;
    if (!outer || !graphics) return;
    const CoordRect T = TabRect(inner), P = PanelRect(inner);
    CoordSize tl = AdjustRadius(outer->tabTopLeftRadius, inner);
    CoordSize tr = AdjustRadius(outer->tabTopRightRadius, inner);
    CoordSize none1, none2;
    // The tab's lower corners are square, so only the top radii compete: two of 30 on a tab 40
    // wide shrink to 20 each, if the height allows it.
    StyleImagedBox::ScaleCornerRadiiToFit(tl, tr, none1, none2, T);
    const CoordSize bl = AdjustRadius(outer->bottomLeftRadius, inner);
    const CoordSize br = AdjustRadius(outer->bottomRightRadius, inner);
    const CoordSize pl = (mShape.cornerFlags & TabShape::kSquareTopLeftCorner)
                             ? CoordSize{}
                             : AdjustRadius(outer->topLeftRadius, inner);
    const CoordSize pr = (mShape.cornerFlags & TabShape::kSquareTopRightCorner)
                             ? CoordSize{}
                             : AdjustRadius(outer->topRightRadius, inner);
    if (T.IsEmpty() && P.IsEmpty()) return;
    if (P.IsEmpty()) {
        graphics->EmitRoundedRectPath(T, tl, tr, {}, {});
        return;
    }
    if (T.IsEmpty()) {
        graphics->EmitRoundedRectPath(P, pl, pr, br, bl);
        return;
    }
    constexpr double K = kArcControl;
    double a = pl.width, b = pl.height, c = pr.width, d = pr.height;
    // A body corner never reaches past the tab.
    const double leftRoom = double(T.x) - double(P.x), rightRoom = double(P.Right()) - double(T.Right());
    // A tab starting 4 right of the body cuts a radius of 10 to 4 both ways. A flush tab leaves no
    // room, so the corner vanishes and the two edges form one straight line.
    if (leftRoom < a) a = b = leftRoom;
    if (rightRoom < c) c = d = rightRoom;
    const bool leftJoin = T.x != P.x, rightJoin = T.Right() != P.Right();
    const bool topLeftRounded = leftJoin && a >= 0 && b >= 0;
    const bool topRightRounded = rightJoin && c >= 0 && d >= 0;
    const double Px = P.x, Py = P.y, Pr = P.Right(), Pb = P.Bottom();
    const double Tx = T.x, Ty = T.y, Tr = T.Right(), Tb = T.Bottom();
    IGraphics& g = *graphics;
    // The path starts on the body's left edge below its top corner, goes up over the tab, down the
    // right side and back along the bottom.
    g.MoveToPoint({Px, Py + b});
    if (topLeftRounded) g.AddCurveToPoint({Px, Py + K * b}, {Px + K * a, Py}, {Px + a, Py});
    if (leftJoin) g.AddLineToPoint({Tx, Tb});
    g.AddLineToPoint({Tx, Ty + tl.height});
    if (Rounded(tl))
        g.AddCurveToPoint({Tx, Ty + K * tl.height}, {Tx + K * tl.width, Ty}, {Tx + tl.width, Ty});
    g.AddLineToPoint({Tr - tr.width, Ty});
    if (Rounded(tr))
        g.AddCurveToPoint({Tr - K * tr.width, Ty}, {Tr, Ty + K * tr.height}, {Tr, Ty + tr.height});
    g.AddLineToPoint({Tr, Tb});
    if (rightJoin) g.AddLineToPoint({Pr - c, Py});
    if (topRightRounded) g.AddCurveToPoint({Pr - K * c, Py}, {Pr, Py + K * d}, {Pr, Py + d});
    g.AddLineToPoint({Pr, Pb - br.height});
    if (Rounded(br))
        g.AddCurveToPoint({Pr, Pb - K * br.height}, {Pr - K * br.width, Pb}, {Pr - br.width, Pb});
    g.AddLineToPoint({Px + bl.width, Pb});
    if (Rounded(bl))
        g.AddCurveToPoint({Px + K * bl.width, Pb}, {Px, Pb - K * bl.height}, {Px, Pb - bl.height});
    g.AddLineToPoint({Px, Py + b});
    g.ClosePath();
}

// In the inner pass the rectangle is already inset by the outer border, but the radii are the
// inner box's own, unadjusted. Large radii clamp the size to zero instead of making it negative.
CoordRect TabBoxRenderer::GetHomogeneousRect(bool) const {
    const StyleImagedBox* box = GetStyleBox();
    const CoordRect rect = PanelRect(false);
    if (!box) return rect;
    const double left = std::max(box->topLeftRadius.width, box->bottomLeftRadius.width);
    const double right = std::max(box->topRightRadius.width, box->bottomRightRadius.width);
    const double top = std::max(box->topLeftRadius.height, box->topRightRadius.height);
    const double bottom = std::max(box->bottomLeftRadius.height, box->bottomRightRadius.height);
    return {rect.x + left, rect.y + top, std::max(0.0, double(rect.width) - left - right),
            std::max(0.0, double(rect.height) - top - bottom)};
}

void TabBoxRenderer::ClipToSideRange(int32_t from, int32_t to) {
    AddSideRangeClip(from, to, PanelRect(false));
}

void TabBoxRenderer::PaintBorders() {
    const StyleImagedBox* box = GetStyleBox();
    if (!box || !graphics) return;
    // One ring of the top border's look follows the whole outline; the other
    // sides' settings play no part.
    BorderSide line{igColor::kWhite, 1, Quarn::OVStyle::kBorderSolid};
    if (paintBorders) {
        line = box->borders.top;
        // This must be the width EmitTabPath insets by, so that the stroke fills the ring exactly.
        line.width = BorderWidthOf(box);
    }
    // In black-and-white every border shows, whatever its colour.
    const bool monochrome = graphics->IsMonochrome() && !keepColors;
    // Monochrome output skips the transparency and empty-rectangle tests unless keepColors is set;
    // the width test below holds for both.
    if (!monochrome && (GetBorderColor(line).alpha <= 0 || GetRect().IsEmpty())) return;
    if (line.width <= 0) return;
    // The ring between the two outlines, drawn in the line's style.
    graphics->SaveState();
    graphics->BeginPath();
    EmitTabPath(false);
    EmitTabPath(true);
    graphics->IntersectClipWithCurrentPath();
    StrokeBorder(line, float(line.width.Value()), true);
    graphics->RestoreState();
}

void TabBoxRenderer::Paint() {
    if (!graphics || !styleBox) return;
    graphics->SetAntiAlias(true);
    const bool back = !mShape.front;
    if (back) {
        // A panel behind shows only its tab: nothing below the strip.
        const CoordRect rect = GetRect();
        const double bottom = double(mShape.controlBounds.y) + mShape.stripHeight;
        graphics->SaveState();
        // The 100 units on either side keep the clip from cutting horizontally; only the strip's
        // foot matters. The state saved here is restored at the end, after both passes.
        graphics->ClipToRect({rect.x - 100, rect.y, rect.width + 200, bottom - double(rect.y)});
    }
    mInnerPass = false;
    if (paintBackground || useBackgroundColorOverride) PaintBackground();
    PaintBorders();
    if (mInnerBox) {
        // Must be set before the layers and borders are painted, since their outlines and box
        // depend on it, and cleared afterwards so later calls see the outer box again.
        mInnerPass = true;
        const auto& layers = mInnerBox->backgroundLayers.layers;
        // The first layer listed lies on top, so it is painted last.
        for (auto it = layers.rbegin(); it != layers.rend(); ++it)
            if (*it) PaintBackgroundLayer(**it);
        PaintBorders();
        mInnerPass = false;
    }
    if (back) graphics->RestoreState();
}
