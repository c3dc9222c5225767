#pragma once

#include "viewkit/BaseView.h"

class CSSBlockView;
class StyleImagedBox;

/// The source of a block's inset shadow: black between the shadow's extent
/// and the inside of the box. A hidden child of the block whose bounds reach
/// `outset` beyond the block's on every side, in the block's coordinates.
class InnerShadowMaskView : public BaseBackedView {
public:
    void Init(CSSBlockView* block, int outset);
    /// Told when the block's geometry changed.
    void OnObservedViewGeometryChange(IView* view);
    /// The box whose inner edge the shadow follows.
    const StyleImagedBox* GetMaskStyleBox();
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;

    int GetOutset() const { return mOutset; }
    void SetHasHorizontalSymmetry(bool on) { mHorizontalSymmetry = on; }
    void SetHasVerticalSymmetry(bool on) { mVerticalSymmetry = on; }
    bool HasHorizontalSymmetry() const { return mHorizontalSymmetry; }
    bool HasVerticalSymmetry() const { return mVerticalSymmetry; }

private:
    void FollowBlock();

    CSSBlockView* mBlock{nullptr};
    int mOutset{0};
    bool mHorizontalSymmetry{true};
    bool mVerticalSymmetry{true};
};
