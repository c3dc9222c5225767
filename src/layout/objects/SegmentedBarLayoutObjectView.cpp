#include "layout/objects/SegmentedBarLayoutObjectView.h"

#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"

#include <algorithm>

using Quarn::CoordRect;
using Quarn::LayoutObject;

CoordRect SegmentedBarLayoutObjectView::GetSegmentRect(const Quarn::OVLayout& layout, const LayoutObject& segment) {
    const LayoutObject* bar = layout.GetObjectStore().Get(segment.GetParentKey());
    if (!bar || bar->GetType() != LayoutObject::kButtonBarObject) return {};
    const std::vector<LayoutObject*> segments = layout.GetObjectStore().GetChildren(bar->GetKey());
    const auto found = std::ranges::find(segments, &segment);
    if (found == segments.end()) return {};
    const auto index = double(found - segments.begin()), count = double(segments.size());
    const CoordRect box = layout.GetAutoresizedBounds(*bar);
    if (bar->HasFlag(kVerticalBarFlag)) {
        const double height = double(box.height) / count;
        return {box.x, double(box.y) + index * height, box.width, height};
    }
    const double width = double(box.width) / count;
    return {double(box.x) + index * width, box.y, width, box.height};
}

void SegmentedBarLayoutObjectView::RefreshSegments(LayoutObjectView& checked) {
    for (IView* child : GetChildren()) {
        auto* segment = dynamic_cast<LayoutObjectView*>(child);
        if (!segment || segment == &checked || !segment->GetBehavior()) continue;
        if (segment->GetObjectKey() == checked.GetObjectKey()) continue;
        segment->GetBehavior()->SetState(Quarn::OVStyle::kChecked, false);
    }
    NeedsDisplay(true);
}
