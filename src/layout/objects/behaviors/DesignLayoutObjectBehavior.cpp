#include "layout/objects/behaviors/DesignLayoutObjectBehavior.h"

#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "ovengine/LayoutObject.h"

bool DesignLayoutObjectBehavior::ShouldPassEventToParent(Quarn::CoordPoint point) {
    if (!GetLayoutObject() || IsActiveObject(false)) return false;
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
