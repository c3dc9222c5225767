#include "layout/objects/behaviors/DesignLayoutObjectBehavior.h"

#include "docwindow/DSDocWindow.h"
#include "ovengine/OVLayout.h"

#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "ovengine/LayoutObject.h"

bool DesignLayoutObjectBehavior::ShouldPassEventToParent(Quarn::CoordPoint point) {
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (!object || IsActiveObject(false)) return false;
    // A click in a group is the group's.
    const Quarn::OVWindowModel* window = GetWindowModel();
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    if (layout)
        for (const Quarn::LayoutObject* ancestor : layout->GetObjectStore().GetAncestors(*object))
            if (ancestor->GetType() == Quarn::LayoutObject::kGroupObject) return true;
    // A drawing tool draws over the object.
    constexpr int32_t kPointerTool = 1, kFormatPainterTool = 11;
    const auto* docWindow = dynamic_cast<const DSDocWindow*>(window);
    const int32_t tool = docWindow ? docWindow->GetCurrentTool() : kPointerTool;
    if (tool != kPointerTool && tool != kFormatPainterTool) return true;
    return PassesEventsThrough(point);
}

LayoutObjectView* DesignLayoutObjectBehavior::FindObjectView() {
    const Quarn::LayoutObject* object = GetLayoutObject();
    LayoutView* layoutView = GetOriginalView() ? FindEnclosingLayoutView(GetOriginalView()) : nullptr;
    if (!object || !layoutView) return nullptr;
    const int16_t first =
        object->GetType() == Quarn::LayoutObject::kFieldObject ? object->GetFirstRepetition() : 1;
    return layoutView->FindViewForObjectKey(GetObjectKey(), first, false);
}
