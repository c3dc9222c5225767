#include "layoutmode/views/LayoutBadgeSet.h"

#include "docwindow/DSDocWindow.h"
#include "layout/objects/GroupLayoutObjectView.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/ViewTreeLookups.h"
#include "ovengine/LayoutObject.h"

#include <cstdlib>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::LayoutObject;

namespace {

/// One badge kind: collected when the object carries it and the window's
/// flag shows it (set, or clear for the kinds whose flag hides them).
struct BadgeKind {
    uint32_t bit;
    uint32_t windowFlag;
    bool showsWhileSet;
    bool (*carries)(const LayoutObject&);
};

constexpr BadgeKind kBadgeKinds[] = {
    {LayoutBadgeSet::kBadgeTooltip, LayoutBadgeSet::kShowTooltipBadgesFlag, true,
     [](const LayoutObject& object) { return object.HasFlag(LayoutBadgeSet::kTooltipObjectFlag); }},
    // Objects carry no script triggers and no quick-find settings yet.
    {LayoutBadgeSet::kBadgeScriptTrigger, LayoutBadgeSet::kHideScriptTriggerBadgesFlag, false,
     [](const LayoutObject&) { return false; }},
    {LayoutBadgeSet::kBadgeQuickFind, LayoutBadgeSet::kHideQuickFindBadgesFlag, false,
     [](const LayoutObject&) { return false; }},
    {LayoutBadgeSet::kBadgeConditionalFormatting, LayoutBadgeSet::kHideConditionalFormattingBadgesFlag, false,
     [](const LayoutObject& object) { return object.HasConditionalFormatting(); }},
};

} // namespace

Quarn::CoordPoint GetBadgeAnchorOf(IView& view) {
    if (auto* objectView = dynamic_cast<LayoutObjectView*>(&view)) return objectView->GetBadgeAnchorPoint();
    const CoordRect bounds = view.GetBounds();
    return {bounds.Right() - 2, bounds.Bottom() - 2};
}

LayoutBadgeSet::LayoutBadgeSet(LayoutObjectView& view) : mView(view) {
    Collect();
}

void LayoutBadgeSet::Collect() {
    mBits = 0;
    mCount = mSlideCount = 0;
    const LayoutObject* object = mView.GetLayoutObject();
    const DSDocWindow* window = mView.GetWindow();
    if (!mView.GetBehavior() || !object || !window) return;
    // Of a field's repetitions only the last one shown carries the badges.
    const int32_t shown = std::abs(object->GetRepetitionsShown());
    if (object->GetType() == LayoutObject::kFieldObject && shown > 1 &&
        mView.GetRepetition() != object->GetFirstRepetition() + shown - 1)
        return;
    for (const BadgeKind& kind : kBadgeKinds) {
        if (window->HasFlag(kind.windowFlag) != kind.showsWhileSet || !kind.carries(*object)) continue;
        mBits |= kind.bit;
        ++mCount;
    }
}

bool LayoutBadgeSet::UseLargeBadges() const {
    const CoordRect bounds = mView.GetBounds();
    return bounds.height > kLargeBadgeSize + 1 && bounds.width > (kLargeBadgeSize + kBadgeGap) * 5;
}

Quarn::CoordRect LayoutBadgeSet::GetBadgeRect() const {
    const double size = UseLargeBadges() ? kLargeBadgeSize : kSmallBadgeSize;
    const double step = size + kBadgeGap;
    const CoordPoint anchor = GetBadgeAnchorOf(mView);
    double right = anchor.x;
    const LayoutObject* object = mView.GetLayoutObject();
    if (object && object->GetParentKey() != LayoutObject::kNoObjectKey && mView.GetParent())
        if (GroupLayoutObjectView* group = FindEnclosingGroupView(mView.GetParent())) {
            const CoordPoint mapped = mView.ConvertPointToView(anchor, group);
            if (mapped == GetBadgeAnchorOf(*group))
                right -= (kSmallBadgeSize + kBadgeGap) * group->GetBadgeStackCount();
        }
    const double width = size + step * (mCount > 1 ? mCount - 1 : 0);
    return {right - width, anchor.y - size, width, size};
}
