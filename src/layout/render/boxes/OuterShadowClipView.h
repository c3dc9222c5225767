#pragma once

#include "viewkit/ClipView.h"

class CSSBlockView;

/// Stands in the tree for a block's outer shadow view and shows the shadow
/// only outside the box's interior, so that it does not show through a box
/// that does not cover it.
class OuterShadowClipView : public ClipView {
public:
    void SetBlock(CSSBlockView* block) { mBlock = block; }
    CSSBlockView* GetBlock() const { return mBlock; }
    /// The mask: the shadow's extent less the box interior.
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;

private:
    CSSBlockView* mBlock{nullptr};
};
