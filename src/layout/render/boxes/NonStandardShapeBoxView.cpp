/*
 * Measures and paints boxes whose shape comes from a renderer that the subclass makes. Two style
 * boxes take part: the block's own gives the paddings, and the host's inner-border box adds its
 * widths to the block's borders. DrawBox needs both boxes, then makes the renderer, configures it,
 * shades it and paints.
 */
#include "layout/render/boxes/NonStandardShapeBoxView.h"

#include "layout/render/boxes/CSSBoxRenderer.h"
#include "layout/render/boxes/IBlockHostView.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "viewkit/IGraphics.h"

using Quarn::Coord;
using Quarn::CoordRect;

namespace {

// Units other than percent and absolute count as 0.
Coord ResolvePadding(const BoxLength& length, Coord containingWidth) {
    if (length.unit == BoxLength::kPercent) return double(length.value) * double(containingWidth) / 100;
    return length.unit == BoxLength::kAbsolute ? length.value : Coord(0);
}

/// A side's width in the inner-border box: none for a side of style none or
/// hidden unless a border picture replaces it.
Coord InnerWidth(const StyleImagedBox* box, const BorderSide BoxBorderSet::*side) {
    // The member pointer lets one helper serve all four sides; without a box the width is 0.
    return box ? Coord(box->borders.UsableWidth(box->borders.*side)) : Coord(0);
}

} // namespace

// The state is asked of the host on each call, so the result follows state changes. A view without
// a parent passes its bounds unconverted.
const StyleImagedBox* NonStandardShapeBoxView::GetInnerBorderBox() {
    IBlockHostView* host = GetBlockHost();
    if (!host) return nullptr;
    const CoordRect drawn = GetBounds();
    const CoordRect rect = GetParent() ? GetBoundingRectOfRectInTermsOfView(drawn, GetParent()) : drawn;
    return host->GetStyleBox(rect, Quarn::OVStyle::kInnerBorder, host->GetBlockState());
}

// Percentages resolve against the block's width even for top and bottom, as in CSS: 5% in a block
// 300 wide and 100 high is 15, not 5.
Coord NonStandardShapeBoxView::GetPaddingTop() {
    const StyleImagedBox* box = GetStyleBox();
    return box ? ResolvePadding(box->paddingTop, GetBlockRect().width) : Coord(0);
}
Coord NonStandardShapeBoxView::GetPaddingBottom() {
    const StyleImagedBox* box = GetStyleBox();
    return box ? ResolvePadding(box->paddingBottom, GetBlockRect().width) : Coord(0);
}
Coord NonStandardShapeBoxView::GetPaddingLeft() {
    const StyleImagedBox* box = GetStyleBox();
    return box ? ResolvePadding(box->paddingLeft, GetBlockRect().width) : Coord(0);
}
Coord NonStandardShapeBoxView::GetPaddingRight() {
    const StyleImagedBox* box = GetStyleBox();
    return box ? ResolvePadding(box->paddingRight, GetBlockRect().width) : Coord(0);
}

// The qualified call reaches the base's width; a plain one would recurse into this override. An
// inner border of 2 over an own border of 1 gives 3.
Coord NonStandardShapeBoxView::GetBorderTop() {
    return double(InnerWidth(GetInnerBorderBox(), &BoxBorderSet::top)) + double(CSSBlockView::GetBorderTop());
}
Coord NonStandardShapeBoxView::GetBorderBottom() {
    return double(InnerWidth(GetInnerBorderBox(), &BoxBorderSet::bottom)) +
           double(CSSBlockView::GetBorderBottom());
}
Coord NonStandardShapeBoxView::GetBorderLeft() {
    return double(InnerWidth(GetInnerBorderBox(), &BoxBorderSet::left)) +
           double(CSSBlockView::GetBorderLeft());
}
Coord NonStandardShapeBoxView::GetBorderRight() {
    return double(InnerWidth(GetInnerBorderBox(), &BoxBorderSet::right)) +
           double(CSSBlockView::GetBorderRight());
}

void NonStandardShapeBoxView::DrawBox(IGraphics& graphics) {
    graphics.SetAntiAlias(true);
    // GetInnerBorderBox gives null without a host, so passing this test also proves the host used
    // below is not null.
    if (noDraw || !GetStyleBox() || !GetInnerBorderBox()) return;
    std::unique_ptr<CSSBoxRenderer> painter = MakeBoxRenderer(&graphics);
    // A subclass may decline by returning null, as the popover's does when it has no host.
    if (!painter) return;
    ConfigureRenderer(*painter);
    IBlockHostView* host = GetBlockHost();
    const Quarn::OVStyle::State state = host->GetBlockState();
    if (host->HasTintColor(Quarn::OVStyle::kInnerBorder, state))
        painter->tintColor = host->GetTintColor(Quarn::OVStyle::kInnerBorder, state);
    painter->Paint();
}
