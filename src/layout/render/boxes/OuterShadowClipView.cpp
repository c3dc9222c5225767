/*
 * Paints the mask that keeps a block's outer shadow out of the box's interior, using the block's
 * own shape where it has one.
 */
#include "layout/render/boxes/OuterShadowClipView.h"

#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/CSSBoxRenderer.h"
#include "layout/render/boxes/NonStandardShapeBoxView.h"
#include "layout/render/boxes/StyleImagedBox.h"

void OuterShadowClipView::DrawView(IGraphics& graphics, const Quarn::CoordRect&) {
    graphics.SetAntiAlias(true);
    const StyleImagedBox* box = mBlock ? mBlock->GetStyleBox(std::nullopt) : nullptr;
    if (!box) return;
    std::unique_ptr<CSSBoxRenderer> renderer;
    if (auto* shaped = dynamic_cast<NonStandardShapeBoxView*>(mBlock))
        renderer = shaped->MakeBoxRenderer(&graphics);
    // Covers both standard blocks and shaped ones that return no renderer.
    if (!renderer) renderer = std::make_unique<CSSBoxRenderer>(&graphics, box);
    // The box's rectangle is in the block's coordinates and must be converted into this view's.
    renderer->FillShadowMaskInRect(mBlock->GetBoundingRectOfRectInTermsOfView(box->rect, this), true,
                                   nullptr);
}
