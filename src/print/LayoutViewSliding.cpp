#include "print/LayoutViewSliding.h"

#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/ViewTreeLookups.h"
#include "layout/render/rows/PartsView.h"
#include "layout/window/DSDocWindow.h"
#include "ovengine/OVLayout.h"
#include "ovengine/SlideMgr.h"
#include "print/SlideRecorder.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

using Quarn::CoordRect;
using Quarn::LayoutObject;

std::vector<SlidingObject> CollectSlidingObjects(LayoutView& layoutView, int16_t partIndex) {
    DSDocWindow* window = layoutView.GetWindow();
    PartsView* parts = layoutView.GetPartsView();
    std::vector<SlidingObject> objects;
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    if (!parts || !layout) return objects;
    std::vector<LayoutObjectView*> views;
    CollectLayoutObjectViews(parts, views, true);
    // A field's repetitions each have a view; the field slides once.
    std::unordered_set<const LayoutObject*> seen;
    // A group's members slide one by one, hidden with a hidden group.
    const std::function<void(LayoutObjectView&, bool)> add = [&](LayoutObjectView& view, bool groupHidden) {
        const LayoutObject* object = view.GetLayoutObject();
        if (!object) return;
        // What lies beyond the layout's width never prints.
        if (layout->GetBaseWidth() > 0 && object->GetBounds().x >= layout->GetBaseWidth()) return;
        const bool hidden = groupHidden || object->HasFlag(kObjectNotPrinted) || !view.ShouldBeVisible();
        if (object->GetType() == LayoutObject::kGroupObject) {
            for (IView* child : view.GetChildren()) {
                std::vector<LayoutObjectView*> members;
                CollectLayoutObjectViews(child, members, true);
                for (LayoutObjectView* member : members)
                    add(*member, hidden);
            }
            return;
        }
        if (seen.insert(object).second) objects.push_back({object, hidden});
    };
    for (LayoutObjectView* view : views) {
        const LayoutObject* object = view->GetLayoutObject();
        if (!object || !(object->GetParentKey() == LayoutObject::kNoObjectKey)) continue;
        if (layout->FindPart(*object) != partIndex) continue;
        add(*view, false);
    }
    return objects;
}

void RegisterSlidingObjects(LayoutView& layoutView, SlideRecorder& recorder, int16_t partIndex,
                            const Quarn::DBCursor& record) {
    DSDocWindow* window = layoutView.GetWindow();
    if (!window || (layoutView.GetPrintFlags() & LayoutView::kBlankFormFlag)) return;
    (void)SlidePartObjects(*window, record, partIndex, CollectSlidingObjects(layoutView, partIndex),
                           recorder);
}

namespace {

// A group inside a group: its members slide one by one with the outer group's.
bool IsGroupInGroup(const LayoutView& layoutView, const LayoutObject& object) {
    const DSDocWindow* window = layoutView.GetWindow();
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    if (!layout || object.GetType() != LayoutObject::kGroupObject) return false;
    const LayoutObject* parent = layout->GetObjectStore().Get(object.GetParentKey());
    return parent && parent->GetType() == LayoutObject::kGroupObject;
}

} // namespace

void ApplySlidingAndHiding(LayoutView& layoutView, SlideRecorder& recorder) {
    PartsView* parts = layoutView.GetPartsView();
    if (!parts) return;
    const bool blank = (layoutView.GetPrintFlags() & LayoutView::kBlankFormFlag) != 0;
    std::vector<LayoutObjectView*> views;
    CollectLayoutObjectViews(parts, views, false);
    const Quarn::SlideMgr& manager = recorder.GetSlideMgr();
    for (LayoutObjectView* view : views) {
        const LayoutObject* object = view->GetLayoutObject();
        if (!object) continue;
        if (object->HasFlag(kObjectNotPrinted) || !view->ShouldBeVisible()) {
            view->SetSlideState(LayoutObjectView::kSlidHidden, nullptr);
            recorder.RecordObjectState(object->GetKey(), view->GetRepetition(),
                                       LayoutObjectView::kSlidHidden);
            continue;
        }
        const Quarn::SlideMgr::Item* item =
            blank ? nullptr : manager.GetItem(object->GetKey(), view->GetRepetition());
        // Objects in portals, panels and popovers move with them; a group's
        // members slid one by one, and the group (which an earlier record may
        // have grown over them) starts again from its object.
        if (!item && !(object->GetParentKey() == LayoutObject::kNoObjectKey) &&
            !IsGroupInGroup(layoutView, *object)) {
            view->SetSlideState(LayoutObjectView::kSlid, nullptr);
            continue;
        }
        if (!item) {
            // A view kept from an earlier record may still stand where that one slid it.
            view->SetSlideState(LayoutObjectView::kUnslid, nullptr);
            continue;
        }
        view->SyncFrameWithObject();
        const CoordRect own = view->GetFrame();
        const CoordRect slid{own.x + (item->frame.x - item->laidOut.x),
                             own.y + (item->frame.y - item->laidOut.y),
                             own.width + (item->frame.width - item->laidOut.width),
                             own.height + (item->frame.height - item->laidOut.height)};
        view->SetSlideState(LayoutObjectView::kSlid, nullptr);
        recorder.ApplyRepetitionShrink(*view, slid);
    }
    if (blank) return;
    // A group's members slid one by one, maybe beyond the group's frame, which
    // would cut them off: the group grows over them (inner groups first),
    // its members staying where they slid on the page.
    for (auto at = views.rbegin(); at != views.rend(); ++at) {
        LayoutObjectView* group = *at;
        const LayoutObject* object = group->GetLayoutObject();
        if (!object || object->GetType() != LayoutObject::kGroupObject) continue;
        const CoordRect frame = group->GetFrame();
        double left = 0, top = 0, right = frame.width, bottom = frame.height;
        for (IView* child : group->GetChildren()) {
            if (!dynamic_cast<LayoutObjectView*>(child) || !child->IsVisible()) continue;
            const CoordRect member = child->GetFrame();
            left = std::min(left, double(member.x));
            top = std::min(top, double(member.y));
            right = std::max(right, double(member.Right()));
            bottom = std::max(bottom, double(member.Bottom()));
        }
        if (left >= 0 && top >= 0 && right <= double(frame.width) && bottom <= double(frame.height)) continue;
        group->SetFrame({double(frame.x) + left, double(frame.y) + top, right - left, bottom - top});
        for (IView* child : group->GetChildren()) {
            const CoordRect member = child->GetFrame();
            child->SetFrame({double(member.x) - left, double(member.y) - top, member.width, member.height});
        }
    }
}
