#pragma once

#include "viewkit/ClipView.h"

class CSSBlockView;

/// Shows a content view cut to the inner shape (inside the borders) of a
/// styled box: container pictures, popover contents.
class CSSBlockViewClipView : public ClipView {
public:
    void Init(ViewID contentID, CSSBlockView* block, IView* content);
    void SetBlock(CSSBlockView* block) { mBlock = block; }
    CSSBlockView* GetBlock() const { return mBlock; }
    IView* GetContentView() const { return mContent; }

    /// The mask: the box interior.
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    bool WantsNativeClipPath() override;
    void DrawNativeClipPath(IGraphics& graphics) override;

protected:
    /// Subclasses that always clip while a block is set.
    bool alwaysClip{false};

private:
    CSSBlockView* mBlock{nullptr};
    IView* mContent{nullptr};
};
