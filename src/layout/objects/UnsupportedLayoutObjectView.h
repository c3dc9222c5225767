#pragma once

#include "layout/objects/LayoutObjectView.h"

class TextView;

/// An object of a kind this program cannot show: nothing in browse, find and
/// preview; in layout mode a grey cross in a black box, labelled.
class UnsupportedLayoutObjectView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;
    ~UnsupportedLayoutObjectView() override;

    CSSBlockView* BuildSubviews() override;
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;

    const TextView* GetLabelView() const { return mLabel; }

    /// The label's text.
    static constexpr int32_t kLabelGroup = 129;
    static constexpr int32_t kLabelText = 1012;

private:
    TextView* mLabel{nullptr};
};
