/*
 * Shows a centred label over a crossed box in layout mode, and neither in the other modes.
 * BuildSubviews makes the label once and hangs it in the inner block, DrawView strokes the cross
 * and the frame at each draw, and the destructor gives back the reference held on the label.
 */
#include "layout/objects/UnsupportedLayoutObjectView.h"

#include "layout/objects/IPlatformControlViewFactory.h"
#include "layout/objects/TextView.h"
#include "layout/render/boxes/CSSBlockView.h"
#include "platkit/XResource.h"
#include "platkit/XText.h"
#include "viewkit/IGraphics.h"
#include "viewkit/Viewkit.h"

using Quarn::CoordRect;

namespace {
/// Follows the block's width and height.
constexpr uint32_t kLabelFollowsSize = 18;
constexpr igColor kGray50{0.5f, 0.5f, 0.5f, 1};
} // namespace

UnsupportedLayoutObjectView::~UnsupportedLayoutObjectView() {
    if (mLabel) mLabel->Release();
}

CSSBlockView* UnsupportedLayoutObjectView::BuildSubviews() {
    if (!IsLayoutModeWindow()) return nullptr;
    CSSBlockView* inner = LayoutObjectView::BuildSubviews();
    if (!inner || mLabel || !GetControlViewFactory() || !GetWindow()) return inner;
    mLabel = GetControlViewFactory()->CreateTextView(GetWindow(), this);
    if (!mLabel) return inner;
    // This reference is the object view's own, apart from whatever the parent block holds, and is
    // paired with the Release in the destructor.
    Viewkit::RetainView(mLabel);
    mLabel->Init(nullptr);
    XText label;
    label.SetCharacters(XGetResString(kLabelGroup, kLabelText));
    label.SetAlignment(XText::kAlignCenter);
    mLabel->SetTextContent(label);
    inner->AddChild(mLabel);
    mLabel->SetFrame(inner->GetBounds());
    mLabel->SetAutoresizingMask(kLabelFollowsSize);
    return inner;
}

void UnsupportedLayoutObjectView::DrawView(IGraphics& graphics, const CoordRect&) {
    RestoreSharedBlockViews();
    if (!IsLayoutModeWindow()) return;
    const CoordRect bounds = GetBounds();
    // Half a unit in and one unit smaller, so a stroke of width 1 centred on the edge stays inside
    // the bounds: 100 by 20 at 0,0 is stroked from 0.5,0.5 to 99.5,19.5. The max keeps a box
    // thinner than one unit from getting a negative size.
    const CoordRect rect{bounds.x + 0.5, bounds.y + 0.5, std::max(0.0, double(bounds.width) - 1),
                         std::max(0.0, double(bounds.height) - 1)};
    graphics.SaveState();
    graphics.SetAntiAlias(true);
    graphics.SetStrokeWidth(1);
    graphics.SetStrokeColor(kGray50);
    graphics.StrokeLine({rect.x, rect.y}, {rect.Right(), rect.Bottom()});
    graphics.StrokeLine({rect.Right(), rect.y}, {rect.x, rect.Bottom()});
    graphics.SetStrokeColor(igColor::kBlack);
    graphics.StrokeRect(rect);
    graphics.RestoreState();
}
