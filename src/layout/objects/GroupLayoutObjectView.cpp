#include "layout/objects/GroupLayoutObjectView.h"

#include "layout/render/ViewTreeLookups.h"
#include "layoutmode/views/LayoutBadgeSet.h"
#include "layoutmode/views/LayoutObjectBadgeView.h"
#include "ovengine/LayoutObject.h"

#include <vector>

int32_t GroupLayoutObjectView::GetBadgeStackCount() {
    const LayoutObjectBadgeView* badgeView = GetBadgeView();
    if (!IsLayoutModeWindow() || !badgeView || !badgeView->GetBadgeSet()) return 0;
    int32_t count = badgeView->GetBadgeSet()->GetCount();
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (!object || object->GetParentKey() == Quarn::LayoutObject::kNoObjectKey || !GetParent()) return count;
    if (GroupLayoutObjectView* outer = FindEnclosingGroupView(GetParent()))
        if (ConvertPointToView(GetBadgeAnchorOf(*this), outer) == GetBadgeAnchorOf(*outer))
            count += outer->GetBadgeStackCount();
    return count;
}

void GroupLayoutObjectView::BringBadgeViewsToFront() {
    std::vector<IView*> badges;
    for (IView* child : GetChildren())
        if (dynamic_cast<LayoutObjectBadgeView*>(child)) badges.push_back(child);
    for (IView* badge : badges)
        BringChildViewToFront(badge);
}
