/*
 * Fits a popover's box and arrow into one view and tests points against the arrow. The host
 * supplies the arrow in its own coordinates; hit testing uses it there, while painting and framing
 * shift everything to the drawn box's origin. Both take the arrow through the same pixel snapping,
 * so they agree on where it is.
 */
#include "layout/render/boxes/PopoverBlockView.h"

#include "layout/render/boxes/IBlockHostView.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "viewkit/IView.h"

#include <algorithm>

using Quarn::CoordPoint;
using Quarn::CoordRect;

// A host that is no arrow source yields -1 and an empty point; one that is not a view keeps its
// point unsnapped.
PopoverArrowPlacement GetSnappedArrowPlacement(IBlockHostView& popover) {
    auto* source = dynamic_cast<IPopoverArrowSource*>(&popover);
    if (!source) return {-1, {}};
    PopoverArrowPlacement placement = source->GetArrowPlacement();
    if (auto* view = dynamic_cast<IView*>(&popover))
        placement.point = view->SnapPointToPhysicalPixelBoundary_Nearest(placement.point);
    return placement;
}

bool IsPointInPopoverArrow(CoordPoint point, IBlockHostView& popover) {
    const CoordRect rect = popover.GetBlockRect();
    std::array<double, 4> radii{};
    if (const StyleImagedBox* box = popover.GetStyleBox(rect, Quarn::OVStyle::kSelf, popover.GetBlockState())) {
        const Quarn::CoordSize corners[4] = {box->topLeftRadius, box->topRightRadius, box->bottomRightRadius,
                                             box->bottomLeftRadius};
        // An elliptical corner counts with its shorter radius, so 12 by 8 becomes 8. Without a
        // style box all radii stay 0.
        for (size_t i = 0; i < 4; ++i)
            radii[i] = std::min(double(corners[i].width), double(corners[i].height));
    }
    return PopoverOutline::IsPointInArrow(point, rect, radii, GetSnappedArrowPlacement(popover));
}

std::unique_ptr<CSSBoxRenderer> PopoverBlockView::MakeBoxRenderer(IGraphics* graphics) {
    IBlockHostView* host = GetBlockHost();
    if (!host) return nullptr;
    // The box is drawn from the block's origin; the arrow's point is the host's.
    PopoverArrowPlacement arrow = GetSnappedArrowPlacement(*host);
    const CoordRect drawn = GetBlockRect();
    // With the box at 100, 50, an arrow point of 150, 50 becomes 50, 0.
    arrow.point = {arrow.point.x - drawn.x, arrow.point.y - drawn.y};
    return std::make_unique<PopoverBoxRenderer>(graphics, GetStyleBox(), GetInnerBorderBox(), arrow);
}

void PopoverBlockView::ApplyFrame() {
    CSSBlockView::ApplyFrame();
    IBlockHostView* host = GetBlockHost();
    if (!host) return;
    const CoordRect drawn = GetBlockRect();
    SetAffineTransform({1, 1, drawn.Origin()});
    // The host's bounds, seen from the box's origin: the view covers them.
    const CoordRect bounds = host->GetBlockBounds();
    // Host bounds starting at 90, 80 around a box at 100, 100 start at -10, -20 here, leaving room
    // outside the box.
    const CoordRect local{bounds.x - drawn.x, bounds.y - drawn.y, bounds.width, bounds.height};
    SetExplicitBounds(local);
    if (!(GetFrame() == local)) {
        SetFrame(local);
        NeedsDisplay();
    }
    // Matching the frame's origin keeps 0, 0 at the box's corner when drawing.
    SetBoundsOrigin(local.Origin());
}
