/*
 * Paints the mask that a block's inset shadow is cast from and keeps this view laid over that
 * block. Init binds the block and outset, and each later geometry notice from that block runs the
 * same placement again. Drawing chooses the box whose edge bounds the shadow, then hands it with
 * the block's own box to a CSSBoxRenderer.
 */
#include "layout/render/boxes/InnerShadowMaskView.h"

#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/CSSBoxRenderer.h"
#include "layout/render/boxes/IBlockHostView.h"
#include "layout/render/boxes/StyleImagedBox.h"

using Quarn::CoordRect;
using Quarn::OVStyle;

namespace {

// A border picture counts even when all four widths are 0.
bool HasVisibleBorder(const StyleImagedBox& box) {
    const BoxBorderSet& b = box.borders;
    return b.HasBorderImage() || b.LeftWidth() > 0 || b.RightWidth() > 0 || b.TopWidth() > 0 ||
           b.BottomWidth() > 0;
}

} // namespace

void InnerShadowMaskView::Init(CSSBlockView* block, int outset) {
    mHorizontalSymmetry = block->HasHorizontalSymmetry();
    mVerticalSymmetry = block->HasVerticalSymmetry();
    mBlock = block;
    mOutset = outset;
    FollowBlock();
}

// The mask's coordinates are the block's, reaching the outset beyond it.
void InnerShadowMaskView::FollowBlock() {
    // Frame and bounds share an origin, so a point has the same coordinates here as in the block:
    // bounds 0, 0, 100, 40 with outset 10 give -10, -10, 120, 60.
    const CoordRect area = mBlock->GetBounds().Outset(mOutset, mOutset);
    SetFrame(area);
    SetBoundsOrigin(area.Origin());
    NeedsDisplay();
}

void InnerShadowMaskView::OnObservedViewGeometryChange(IView* view) {
    if (mBlock && view && view->ID() == mBlock->ID()) FollowBlock();
}

// Needs mBlock set; DrawView checks it first.
const StyleImagedBox* InnerShadowMaskView::GetMaskStyleBox() {
    const StyleImagedBox* box = mBlock->GetStyleBox(std::nullopt);
    if (!box || HasVisibleBorder(*box) || mBlock->GetComponent() != OVStyle::kInnerBorder) return box;
    // An inner border without a border of its own takes the object's edge.
    IBlockHostView* host = mBlock->GetBlockHost();
    IView* parent = mBlock->GetParent();
    if (!host || !parent) return box;
    const CoordRect rect = parent->GetBoundingRectOfRectInTermsOfView(parent->GetBounds(), this);
    return host->GetStyleBox(rect, OVStyle::kSelf, host->GetBlockState());
}

void InnerShadowMaskView::DrawView(IGraphics& graphics, const CoordRect&) {
    graphics.SetAntiAlias(true);
    if (!mBlock) return;
    const StyleImagedBox* shadowed = mBlock->GetStyleBox();
    const StyleImagedBox* mask = GetMaskStyleBox();
    if (!mask) return;
    CSSBoxRenderer renderer(&graphics, mask);
    mBlock->ConfigureRenderer(renderer);
    // Must follow ConfigureRenderer, so that no override rectangle reaches the fill.
    renderer.rectOverride.reset();
    renderer.FillShadowMask(true, shadowed);
}
