#include "layout/objects/SegmentedBarLayoutObjectView.h"

#include "docwindow/DSDocWindow.h"
#include "dbcore/DBResource.h"
#include "layout/objects/ButtonLayoutObjectView.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"

#include <algorithm>

using Quarn::CoordRect;
using Quarn::LayoutObject;

namespace {

/// "^1 of ^2": a segment's place among its bar's segments.
constexpr int32_t kSegmentPlaceGroup = 129, kSegmentPlaceText = 1325;

} // namespace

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

std::vector<LayoutObjectView*> SegmentedBarLayoutObjectView::GetMappedSegmentViews() {
    std::vector<LayoutObjectView*> mapped;
    const LayoutObject* bar = GetLayoutObject();
    DSDocWindow* window = GetWindow();
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    if (!bar || !layout) return mapped;
    const bool layoutMode = IsLayoutModeWindow();
    for (const LayoutObject* segment : layout->GetObjectStore().GetChildren(bar->GetKey()))
        for (IView* child : GetChildren()) {
            auto* view = dynamic_cast<ButtonLayoutObjectView*>(child);
            if (!view || !(view->GetObjectKey() == segment->GetKey())) continue;
            if (layoutMode || view->IsVisible()) mapped.push_back(view);
            break;
        }
    return mapped;
}

Quarn::unistring SegmentedBarLayoutObjectView::GetSegmentPositionText(const LayoutObjectView& segment) {
    const std::vector<LayoutObjectView*> mapped = GetMappedSegmentViews();
    const auto found = std::ranges::find(mapped, &segment);
    if (found == mapped.end()) return {};
    const size_t place = size_t(found - mapped.begin()) + 1;
    Quarn::unistring text = Quarn::DBResource::GetResourceString(kSegmentPlaceGroup, kSegmentPlaceText);
    Quarn::DBResource::SetParamText(text, std::vector<Quarn::unistring>{Quarn::unistring::FromNumber(
                                                                           static_cast<long long>(place)),
                                                                       Quarn::unistring::FromNumber(
                                                                           static_cast<long long>(mapped.size()))});
    return text;
}

void SegmentedBarLayoutObjectView::ApplySegments() {
    for (LayoutObjectView* segment : GetMappedSegmentViews())
        segment->NeedsDisplay(true);
    NeedsDisplay(true);
}

void SegmentedBarLayoutObjectView::HandleViewMessage(uint64_t message) {
    using Manager = LayoutObjectRenderProxyManager;
    switch (message) {
    case Manager::kPressedOnMessage:
        ++mPressCount;
        return;
    case Manager::kPressedOffMessage:
        // A press whose end came without its start changes nothing.
        if (mPressCount <= 0) return;
        if (--mPressCount == 0 && mUpdatePending) {
            mUpdatePending = false;
            ApplySegments();
        }
        return;
    default:
        break;
    }
    LayoutObjectView::HandleViewMessage(message);
    if (message == Manager::kRecordDataChangedMessage || message == Manager::kDataChangedMessage ||
        message == Manager::kContentsChangedMessage) {
        // What a press is about to change is not shown before it ends.
        if (mPressCount > 0)
            mUpdatePending = true;
        else
            ApplySegments();
        if (message == Manager::kContentsChangedMessage)
            for (LayoutObjectView* segment : GetMappedSegmentViews())
                IView::SendMessage(segment->ID(), nullptr, message, 0);
    } else if (message == Manager::kVisibilityMessage) {
        RequestBlockLayout(true, false);
    }
}
