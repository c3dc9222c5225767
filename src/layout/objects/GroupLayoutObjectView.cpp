/*
 * Makes a group's view act through its member views: hits, the display rectangle and, for a lone
 * line, the frame are all taken from the children. Initialization turns off the group's own
 * content drawing and decides the lone-line case that the frame query later relies on. Badges are
 * children too, but are told apart by type and handled separately.
 */
#include "layout/objects/GroupLayoutObjectView.h"

#include "layout/window/DSDocWindow.h"
#include "layout/render/ViewTreeLookups.h"
#include "layoutmode/views/LayoutBadgeSet.h"
#include "layoutmode/views/LayoutObjectBadgeView.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"

#include <vector>

int32_t GroupLayoutObjectView::GetBadgeStackCount() {
    const LayoutObjectBadgeView* badgeView = GetBadgeView();
    if (!IsLayoutModeWindow() || !badgeView || !badgeView->GetBadgeSet()) return 0;
    int32_t count = badgeView->GetBadgeSet()->GetCount();
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (!object || object->GetParentKey() == Quarn::LayoutObject::kNoObjectKey || !GetParent()) return count;
    // Nested groups can share a badge corner, so the outer stack is added, recursively. With 2
    // badges here and 1 on an outer group at the same corner, the result is 3. An outer group
    // without badges returns 0 and ends the chain.
    if (GroupLayoutObjectView* outer = FindEnclosingGroupView(GetParent()))
        if (ConvertPointToView(GetViewBadgeCorner(*this), outer) == GetViewBadgeCorner(*outer))
            count += outer->GetBadgeStackCount();
    return count;
}

void GroupLayoutObjectView::BringBadgeViewsToFront() {
    // Collected before any reordering, so the walk over the children is not disturbed; the badges
    // keep their order among themselves.
    std::vector<IView*> badges;
    for (IView* child : GetChildren())
        if (dynamic_cast<LayoutObjectBadgeView*>(child)) badges.push_back(child);
    for (IView* badge : badges)
        BringChildViewToFront(badge);
}

void GroupLayoutObjectView::InitWithBehavior(std::shared_ptr<LayoutObjectBehavior> behavior,
                                             ILayoutObjectViewDelegate* delegate,
                                             LayoutObjectRenderProxyManager* manager) {
    LayoutObjectView::InitWithBehavior(std::move(behavior), delegate, manager);
    SetDoesDrawContent(false);
    // Cleared before the early return, so a missing object or layout leaves the ordinary frame in
    // use.
    mSingleLine = false;
    const Quarn::LayoutObject* object = GetLayoutObject();
    const Quarn::OVLayout* layout = GetWindow() ? GetWindow()->GetLayout() : nullptr;
    if (!object || !layout) return;
    const std::vector<Quarn::LayoutObject*> members = layout->GetObjectStore().GetChildren(object->GetKey());
    mSingleLine = members.size() == 1 && members.front()->GetType() == Quarn::LayoutObject::kLineObject;
}

IView* GroupLayoutObjectView::HitTest(Quarn::CoordPoint point) {
    if (!IsVisible() || !GetLayoutObject()) return nullptr;
    // Walked from the back of the list so that the frontmost member wins. Badges are skipped, and
    // a point between members hits nothing, since the group never returns itself.
    const std::vector<IView*> children = GetChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (dynamic_cast<LayoutObjectView*>(*it))
            if (IView* hit = (*it)->HitTest((*it)->ConvertPointFromParent(point))) return hit;
    return nullptr;
}

Quarn::CoordRect GroupLayoutObjectView::GetCachedFrame() {
    const Quarn::CoordRect frame = LayoutObjectView::GetCachedFrame();
    if (!mSingleLine || !GetParent()) return frame;
    for (IView* child : GetChildren())
        if (auto* line = dynamic_cast<LayoutObjectView*>(child);
            line && line->GetLayoutObject() &&
            line->GetLayoutObject()->GetType() == Quarn::LayoutObject::kLineObject)
            return GetBoundingRectOfRectInTermsOfView(line->GetFrame(), GetParent());
    return frame;
}

Quarn::CoordRect GroupLayoutObjectView::GetDisplayRect() {
    Quarn::CoordRect display = LayoutObjectView::GetDisplayRect();
    // Members may show outside the group's bounds; each rectangle is converted from the child's
    // coordinates before the union, and hidden members add nothing.
    for (IView* child : GetChildren())
        if (child->IsVisible() && dynamic_cast<LayoutObjectView*>(child))
            display = display.Union(child->ConvertRectToParent(child->GetDisplayRect()));
    return display;
}

bool GroupLayoutObjectView::HasEventPriority(const ViewEvent*, Quarn::CoordPoint) {
    const Quarn::LayoutObject* object = GetLayoutObject();
    return object && object->IsButton() && !IsLayoutModeWindow();
}
