#include "layout/render/boxes/CSSBlockViewClipView.h"

#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/CSSBoxRenderer.h"
#include "layout/render/boxes/IBlockHostView.h"
#include "layout/render/boxes/StyleImagedBox.h"

using Quarn::CoordPoint;
using Quarn::CoordRect;

void CSSBlockViewClipView::Init(ViewID contentID, CSSBlockView* block, IView* content) {
    // What this view draws is its content, cut to the box: it has no content of its own.
    ClipView::Init(contentID);
    mBlock = block;
    mContent = content;
}

void CSSBlockViewClipView::DrawView(IGraphics& graphics, const CoordRect&) {
    graphics.SetAntiAlias(true);
    const StyleImagedBox* box = mBlock ? mBlock->GetStyleBox(std::nullopt) : nullptr;
    if (!box) {
        // An object its theme does not style (a graphic) has no borders: its
        // interior is the whole of its bounds, and so is the mask.
        if (!mBlock) return;
        graphics.SetFillColor(igColor::kBlack);
        graphics.FillRect(GetBounds());
        return;
    }
    CSSBoxRenderer renderer(&graphics, box);
    mBlock->ConfigureRenderer(renderer);
    renderer.rectOverride = mBlock->GetBoundingRectOfRectInTermsOfView(box->rect, this);
    renderer.FillShadowMask(false, nullptr);
}

bool CSSBlockViewClipView::WantsNativeClipPath() {
    if (!mBlock) return false;
    if (alwaysClip) return true;
    const StyleImagedBox* box = mBlock->GetStyleBox(std::nullopt);
    if (!box) return false;
    const auto round = [](Quarn::CoordSize r) { return r.width != 0 || r.height != 0; };
    // A rectangle needs no clip path.
    if (!round(box->topLeftRadius) && !round(box->topRightRadius) && !round(box->bottomRightRadius) &&
        !round(box->bottomLeftRadius))
        return false;
    if (!mContent) return true;
    auto* hostView = dynamic_cast<IView*>(mBlock->GetBlockHost());
    if (!hostView) return false;
    const CoordRect r = mContent->GetBoundingRectOfRectInTermsOfView(mContent->GetBounds(), hostView);
    // Content wholly inside the host's shape needs no clip.
    const CoordPoint corners[4] = {{r.x, r.y}, {r.Right(), r.y}, {r.Right(), r.Bottom()}, {r.x, r.Bottom()}};
    for (const CoordPoint& corner : corners)
        if (!hostView->HitTest(corner)) return true;
    return false;
}

void CSSBlockViewClipView::DrawNativeClipPath(IGraphics& graphics) {
    const StyleImagedBox* box = mBlock ? mBlock->GetStyleBox(std::nullopt) : nullptr;
    if (!box) return;
    CSSBoxRenderer renderer(&graphics, box);
    mBlock->ConfigureRenderer(renderer);
    renderer.rectOverride = mBlock->GetBoundingRectOfRectInTermsOfView(box->rect, this);
    renderer.EmitInnerPath(false);
}
