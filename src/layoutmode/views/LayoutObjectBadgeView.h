#pragma once

#include "viewkit/BaseView.h"

#include <memory>

class LayoutBadgeSet;
class LayoutObjectView;

/// The child of a layout-object view that carries its layout-mode badges.
/// It reaches 10 units beyond the view's left and top so that a badge may
/// sit across the object's edge.
class LayoutObjectBadgeView : public BaseBackedView {
public:
    static constexpr double kMargin = 10;

    LayoutObjectBadgeView();
    ~LayoutObjectBadgeView() override;

    /// Keeps the view, collects its badges and shows itself.
    void InitForView(LayoutObjectView& view);
    /// Follows the view's bounds while it carries any badge.
    void UpdateFrame();
    /// None before InitForView.
    const LayoutBadgeSet* GetBadgeSet() const { return mBadgeSet.get(); }
    LayoutObjectView* GetObjectView() const;

private:
    ViewID mObjectView{0};
    std::unique_ptr<LayoutBadgeSet> mBadgeSet;
};
