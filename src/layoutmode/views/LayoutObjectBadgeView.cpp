#include "layoutmode/views/LayoutObjectBadgeView.h"

#include "layout/objects/LayoutObjectView.h"
#include "layoutmode/views/LayoutBadgeSet.h"

LayoutObjectBadgeView::LayoutObjectBadgeView() = default;
LayoutObjectBadgeView::~LayoutObjectBadgeView() = default;

LayoutObjectView* LayoutObjectBadgeView::GetObjectView() const {
    return dynamic_cast<LayoutObjectView*>(IView::ViewByIDIfExists(mObjectView));
}

void LayoutObjectBadgeView::InitForView(LayoutObjectView& view) {
    mObjectView = view.ID();
    mBadgeSet = std::make_unique<LayoutBadgeSet>(view);
    SetVisible(true);
}

void LayoutObjectBadgeView::UpdateFrame() {
    LayoutObjectView* view = GetObjectView();
    if (!view || !mBadgeSet || mBadgeSet->GetCount() + mBadgeSet->GetSlideCount() < 1) return;
    const Quarn::CoordRect bounds = view->GetBounds();
    SetFrame({-kMargin, -kMargin, bounds.Right() + kMargin, bounds.Bottom() + kMargin});
}
