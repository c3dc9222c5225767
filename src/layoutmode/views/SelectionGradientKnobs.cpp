// The two knobs over the start and end points of the gradient that fills the
// selected object: dragging one moves that point, written to the object's
// fill through the Inspector's gradient prop, as one undo step.
#include "docwindow/OVDocWindow.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/boxes/StyleConverter.h"
#include "layoutmode/inspector/PropDescriptors.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/CommandManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "ovengine/PopoverLayoutObject.h"
#include "ui/dialogs/ErrorReporting.h"

#include <cmath>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::LayoutObject;
using Quarn::OVStyle;

namespace {

/// "This object is locked": the gradient of locked objects stays.
constexpr int32_t kLockedError = 3312;
/// The Inspector's sub-types that draw no fill of their own.
constexpr int32_t kNoFillSubTypes[] = {36, 41};

// For these types GetGradientTarget accepts a second selected view beside the primary one. For
// other types two selected views leave no target.
bool BringsCompanion(const LayoutObject& object) {
    const int32_t type = object.GetType();
    return type == LayoutObject::kTabPanelObject || type == LayoutObject::kSlidePanelObject ||
           type == LayoutObject::kTabControlObject || type == LayoutObject::kSlideControlObject ||
           type == LayoutObject::kButtonBarObject;
}

CoordPoint Centre(const CoordRect& rect) {
    return {double(rect.x) + double(rect.width) / 2, double(rect.y) + double(rect.height) / 2};
}

} // namespace

// Gives the one view whose fill the knobs show and change, or null where no single fill can be
// told. PositionGradientKnobs and ApplyGradientKnob both ask here, so the knobs are drawn for the
// same object that is written. A result also proves that mWindow is set, which ApplyGradientKnob
// relies on.
LayoutObjectView* SelectionViewManager::GetGradientTarget() const {
    LayoutObjectView* primary = GetPrimarySelectedView();
    const LayoutObject* object = primary ? primary->GetLayoutObject() : nullptr;
    if (!object || !mWindow || !mWindow->GetLayout()) return nullptr;
    for (const int32_t subType : kNoFillSubTypes)
        if (IsSelectedSubType(subType)) return nullptr;
    const size_t count = GetSelectedViews().size();
    // Only the primary object's type is looked at: a slide panel and one more view pass, three
    // views do not.
    if (count != 1 && !(count == 2 && BringsCompanion(*object))) return nullptr;
    const Quarn::LayoutObjectStore& store = mWindow->GetLayout()->GetObjectStore();
    if (object->GetType() == LayoutObject::kGroupObject) {
        // A group stands for its one object; a group of more has no one fill.
        const std::vector<LayoutObject*> children = store.GetChildren(object->GetKey());
        LayoutView* layoutView = mLayoutViewController ? mLayoutViewController->GetLayoutView() : nullptr;
        if (children.size() != 1 || !layoutView) return nullptr;
        // The child is looked up in the group's own repetition, so that the knobs lie over the
        // copy that was selected. The result may be null, and callers test for it.
        return layoutView->FindViewForObjectKey(children.front()->GetKey(), primary->GetRepetition(), false);
    }
    if (object->GetType() == LayoutObject::kPopoverObject &&
        !static_cast<const Quarn::PopoverLayoutObject*>(object)->IsVisible(store))
        return nullptr;
    return primary;
}

// Both rectangles are emptied first, so each early return leaves no knob, and OnGradientKnobDrag
// ignores an empty one. They are kept in the event view's coordinates, while the gradient's points
// are in the target's.
void SelectionViewManager::PositionGradientKnobs() {
    mGradientStart = mGradientEnd = CoordRect{};
    LayoutObjectView* target = GetGradientTarget();
    IView* eventView = const_cast<SelectionViewManager*>(this)->GetKnobEventView();
    const LayoutObject* object = target ? target->GetLayoutObject() : nullptr;
    if (!object || !eventView) return;
    const CoordRect fill = target->GetBlockRect();
    const StyleConverter style(fill, target->GetObjectStyle(), mInspector.subComponent,
                               GetEffectiveStyleState(object));
    const std::unique_ptr<igGradient> gradient = style.GetBackgroundGradient(OVStyle::kBackgroundImage, 0);
    if (!gradient) return;
    // The first knob record sets the size once it has a rectangle; until then kKnobSize does.
    // Centred on its point, a knob of size 8 at (100, 50) starts at (96, 46).
    const Quarn::Coord size = mKnobRecords[0].rect.IsEmpty() ? kKnobSize : mKnobRecords[0].rect.width;
    const auto knobAt = [&](CoordPoint point) {
        const CoordPoint at = target->ConvertPointToView(point, eventView);
        return CoordRect{double(at.x) - double(size) / 2, double(at.y) - double(size) / 2, size, size};
    };
    mGradientStart = knobAt(gradient->start);
    mGradientEnd = knobAt(gradient->end);
}

// The rectangles are stored between calls, so the layout is updated before one is read.
CoordRect SelectionViewManager::GetGradientKnobRect(bool start) {
    UpdateKnobLayout();
    return start ? mGradientStart : mGradientEnd;
}

// Every check comes before the first write, so false means the gradient is untouched. With a box
// at x 10 and 200 wide, a point at x 60 gives 0.25, stored as 25 percent; x -10 gives -10 percent.
bool SelectionViewManager::MoveGradientPoint(OVStyle::Gradient& gradient, bool start, CoordPoint point,
                                             const CoordRect& fill) {
    // Written as "not above zero" so that a NaN size is turned away along with zero and negative
    // ones.
    if (!(double(fill.width) > 0) || !(double(fill.height) > 0)) return false;
    // 0 to 1 across the box; a knob may be dragged beyond it.
    const double x = (double(point.x) - double(fill.x)) / double(fill.width);
    const double y = (double(point.y) - double(fill.y)) / double(fill.height);
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    // Keeps two decimals of a percent: 0.33333 becomes 33.33.
    const auto percent = [](double unit) { return OVStyle::Length::Percent(std::round(unit * 10000) / 100); };
    (start ? gradient.startX : gradient.endX) = percent(x);
    (start ? gradient.startY : gradient.endY) = percent(y);
    // The angle follows the two points, so that what reads the angle (the
    // Inspector, the drawing's strip cache) agrees with what is drawn.
    const double dx = (double(gradient.endX.value) - double(gradient.startX.value)) * double(fill.width);
    const double dy = (double(gradient.endY.value) - double(gradient.startY.value)) * double(fill.height);
    // Two points in one place have no direction, so the earlier angle stays.
    if (dx != 0 || dy != 0) {
        // Zero points up and angles grow clockwise, as y runs downward: right is 90, down 180,
        // left -90 and so 270. The box's sides count: from 0, 0 to 100, 100 percent in a 200 by
        // 100 box gives 116.57, not 135.
        double angle = std::atan2(dx, -dy) * 180 / 3.14159265358979323846;
        if (angle < 0) angle += 360;
        gradient.angle = std::round(angle * 100) / 100;
    }
    return true;
}

// Both flags last for one drag, so they are cleared before its first step.
void SelectionViewManager::OnGradientKnobPress(GradientAngleKnobView&) {
    mGradientChanged = false;
    mGradientLockReported = false;
}

// Each step shifts the stored rectangle by delta, and ApplyGradientKnob then reads the point back
// from it. The rectangle therefore has to move first.
void SelectionViewManager::OnGradientKnobDrag(GradientAngleKnobView& knob, CoordPoint delta) {
    if (!mWindow) return;
    // One unlocked object is enough to go on. When all are locked the return comes before the knob
    // moves or an undo point is begun.
    bool allLocked = true;
    for (LayoutObjectView* view : GetSelectedViews())
        allLocked = allLocked && view->GetLayoutObject() && view->GetLayoutObject()->IsLocked();
    if (allLocked) {
        // Said once for the drag, however far it goes.
        if (!mGradientLockReported) ReportError(Quarn::DBError(kLockedError));
        mGradientLockReported = true;
        return;
    }
    CoordRect& rect = knob.IsStart() ? mGradientStart : mGradientEnd;
    if (rect.IsEmpty()) return;
    rect.x = double(rect.x) + double(delta.x);
    rect.y = double(rect.y) + double(delta.y);
    BeginDragUndoPoint(Quarn::kUndoFormat);
    ApplyGradientKnob(knob.IsStart());
    mSelectionLayer->UpdateKnobs();
}

// The flag tells whether any step wrote a gradient, so it is read before it is cleared. The
// rectangles were shifted by hand during the drag, hence the knobs are marked for a new layout.
void SelectionViewManager::OnGradientKnobRelease(GradientAngleKnobView&) {
    EndDragUndoPoint(mGradientChanged);
    mGradientChanged = false;
    MarkKnobsDirty();
}

void SelectionViewManager::ApplyGradientKnob(bool start) {
    LayoutObjectView* target = GetGradientTarget();
    IView* eventView = GetKnobEventView();
    if (!target || !eventView) return;
    SelectionPropMgr& props = mWindow->GetSelectionPropMgr();
    // Done before the gradient is read, since each step changes only one point and must keep the
    // rest as it now stands.
    props.Update(LayoutObject::kNoObjectKey, false);
    Prop* prop = props.GetProp(PropKeys::GraphicFillGradient);
    if (!prop || prop->IsMixed()) return;
    OVStyle::Gradient gradient = prop->GetGradient();
    const CoordRect& rect = start ? mGradientStart : mGradientEnd;
    // The reverse of PositionGradientKnobs: the knob's centre goes from the event view back to the
    // target's coordinates, those of its block rectangle.
    const CoordPoint point = eventView->ConvertPointToView(Centre(rect), target);
    // An empty fill box gives no point: nothing is written.
    if (!MoveGradientPoint(gradient, start, point, target->GetBlockRect())) return;
    // Rounding can make a tiny move come to the same percents. Nothing is written then, and
    // mGradientChanged keeps what earlier steps set.
    if (gradient == prop->GetGradient()) return;
    prop->SetGradient(gradient);
    mGradientChanged = true;
}
