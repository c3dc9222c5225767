// The go-to of the active object view: a click on an object, or on a record's
// row, asks the engine to make that object active in that row's record.
#include "entry/ActiveObjectView.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBRowSet.h"
#include "entry/ClickRouting.h"
#include "layout/objects/EnclosingViewLookups.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/PortalLayoutObjectView.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "layout/render/rows/PartsView.h"
#include "layout/window/DSDocWindow.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "ovengine/ViewTargetDescriptor.h"
#include "ui/dialogs/RunningScript.h"
#include "viewkit/ViewEvent.h"

#include <memory>
#include <utility>

using Quarn::LayoutObject;

namespace {

/// The descriptor's object kind of a button.
constexpr int32_t kButtonTargetKind = 10;

// The search begins with the view itself, so a parts view finds itself, and a null view gives null
// without a step.
PartsView* FindAncestorPartsView(IView* view) {
    for (IView* up = view; up; up = up->GetOwnerOrParent())
        if (auto* parts = dynamic_cast<PartsView*>(up)) return parts;
    return nullptr;
}

// In Find mode the request number serves as both key and offset: request 3 gives key 3 and offset
// 3. In the other modes both come from the record cursor, and without a valid one the row is a
// default-made RowContext.
RowContext CurrentRow(const Quarn::OVWindowModel& window) {
    if (window.GetUserMode() == Quarn::DataEntryView::kFindMode) {
        const uint64_t request = window.GetCurrentRequest();
        return RowContext{Quarn::KTSerialKey<9>(request), request};
    }
    const Quarn::DBRecordCursor* cursor = window.GetCursor();
    if (!cursor || !cursor->IsValid()) return {};
    return RowContext{cursor->GetRowKey(), cursor->GetRowOffset()};
}

/// The record an object view shows: its row's, else the window's current one.
RowContext RowOf(const LayoutObjectView& view, const PartsView* parts, const Quarn::OVWindowModel& window) {
    // The parts view is asked first because it stands for a whole row; the view's own row and the
    // window's current one are fallbacks, in that order.
    if (parts) return parts->GetRow();
    if (const RowContext* row = view.GetRow()) return *row;
    return CurrentRow(window);
}

/// A row known by its record alone is placed in the found set.
void PlaceRow(RowContext& row, const Quarn::OVWindowModel& window) {
    const Quarn::DBRowSet* rows = window.GetRowSet();
    // Offset 0 means the place is not known yet. A row that already has an offset is left alone,
    // and so is one with key 0, which names no record to look for.
    if (row.offset == 0 && rows && row.key.GetValue() != 0) row.offset = rows->FindRow(row.key);
}

// A missing layout or part gives kUnknownPartType, so callers may pass -1 when they found no part.
int32_t PartTypeAt(const Quarn::OVLayout* layout, int32_t partIndex) {
    const Quarn::LayoutPart* part = layout ? layout->GetPartList().GetPart(partIndex) : nullptr;
    return part ? part->GetType() : Quarn::ViewTargetDescriptor::kUnknownPartType;
}

bool IsCurrentOffset(const Quarn::OVWindowModel& window, uint64_t offset) {
    // Find mode's rows are its requests.
    if (window.GetUserMode() == Quarn::DataEntryView::kFindMode) return window.GetCurrentRequest() == offset;
    const Quarn::DBRecordCursor* cursor = window.GetCursor();
    return cursor && cursor->IsValid() && cursor->GetRowOffset() == offset;
}

} // namespace

// The portal row is read from the view itself; a view that is no layout-object view, such as a
// parts view, goes with the default key.
Quarn::DBError ActiveObjectView::GotoObject(IView& view, const ViewEvent* event) {
    const auto* objectView = dynamic_cast<const LayoutObjectView*>(&view);
    const Quarn::KTSerialKey<9> portalRow =
        objectView ? objectView->GetPortalRowKey() : Quarn::KTSerialKey<9>();
    return DoGotoObject(&view, event, portalRow, Quarn::OVStyle::kNormal);
}

Quarn::DBError ActiveObjectView::GotoObjectWithOptions(IView& view, const ViewEvent* event,
                                                       const Quarn::KTAbstractKey& portalRowKey,
                                                       Quarn::OVStyle::State state) {
    return DoGotoObject(&view, event, portalRowKey, state);
}

// The null target is what tells DoGotoObject to leave the active object instead of entering one.
Quarn::DBError ActiveObjectView::GotoNoObject(const ViewEvent* event) {
    return DoGotoObject(nullptr, event, Quarn::KTSerialKey<9>(), Quarn::OVStyle::kNormal);
}

// Describes the target in a descriptor, lets ResolveFocusChange judge it against the active
// object, and then takes one of three ways: show the object again, leave the active one, or have
// the engine go to the target and make its view active.
Quarn::DBError ActiveObjectView::DoGotoObject(IView* target, const ViewEvent* event,
                                              const Quarn::KTAbstractKey& portalRowKey,
                                              Quarn::OVStyle::State state) {
    // The edit view already shows the active object, so a go-to to it from code has nothing to
    // change. With an event it continues, as a click may still matter.
    if (target && target == mEditView && !event) return {};
    auto* objectView = dynamic_cast<LayoutObjectView*>(target);
    const LayoutObject* object = objectView ? objectView->GetLayoutObject() : nullptr;
    // A view whose object is gone goes nowhere.
    if (objectView && !object) return Quarn::DBError(kTargetVanished);
    PartsView* parts = objectView ? objectView->GetPartsView() : nullptr;
    if (!parts) parts = FindAncestorPartsView(target);
    // A parts view without an object view counts as a target too: its row is meant, while
    // objectKey stays kNoObjectKey.
    const bool objectMeant = objectView || parts;

    const Quarn::OVLayout* layout = mWindow.GetLayout();
    int32_t partIndex = -1;
    RowContext row = CurrentRow(mWindow);
    Quarn::KTSerialKey<9> objectKey = LayoutObject::kNoObjectKey;
    if (objectView) {
        if (object && layout) partIndex = layout->FindPart(*object);
        if (object) objectKey = object->GetKey();
        row = RowOf(*objectView, parts, mWindow);
    } else if (parts) {
        if (!parts->GetShownParts().empty()) partIndex = parts->GetShownParts().front();
        row = parts->GetRow();
    }
    // The offset has to be settled before it is copied into the descriptor and compared with the
    // current row below.
    PlaceRow(row, mWindow);

    const Quarn::ActiveObjectState activeState(mWindow);
    Quarn::ViewTargetDescriptor descriptor(mWindow);
    if (objectMeant) {
        descriptor.partType = PartTypeAt(layout, partIndex);
        descriptor.row = static_cast<int64_t>(row.offset);
        descriptor.portalRow = portalRowKey;
        // The enclosing portal's key goes with the portal row, because a row key alone does not
        // tell which portal it belongs to.
        const PortalLayoutObjectView* portal = FindEnclosingPortalView(target);
        const LayoutObject* portalObject = portal ? portal->GetLayoutObject() : nullptr;
        descriptor.portalObjectKey = portalObject ? portalObject->GetKey() : LayoutObject::kNoObjectKey;
        descriptor.objectKind = object ? (object->IsButton() ? kButtonTargetKind : object->GetType()) : 0;
        descriptor.objectKey = objectKey;
        descriptor.repetition = objectView ? objectView->GetRepetition() : int16_t(1);
        descriptor.rowIsCurrent = IsCurrentOffset(mWindow, row.offset);
        // Outside portals the row key is 0 and portalChanged keeps its initial value. Inside one,
        // a different row or a different portal object counts as a change, so the same field one
        // portal row further down is a new target.
        if (descriptor.portalRow.GetValue() != 0)
            descriptor.portalChanged = activeState.GetPortalRow() != descriptor.portalRow ||
                                       activeState.GetPortalObjectKey() != descriptor.portalObjectKey;
    }

    Quarn::KTSerialKey<9> key = descriptor.objectKey;
    if (!descriptor.ResolveFocusChange(activeState, key)) {
        // The object is active in this row already: its view (a rebuilt one,
        // say) only shows it again.
        LayoutObjectBehavior* behavior = objectView ? objectView->GetBehavior().get() : nullptr;
        // The view is shown as active only if its behaviour allows that without a go-to or reports
        // its object as active; otherwise nothing happens.
        if (behavior && (behavior->MayBecomeActiveWithoutGoto(false) || behavior->IsActiveObject(false)))
            SetActiveView(objectView, event, true);
        return {};
    }
    // Leaving passes no row, target or event, so CallEngineGoto makes no click trigger and never
    // reports a vanished target.
    if (!objectMeant)
        return CallEngineGoto(descriptor, LayoutObject::kNoObjectKey, nullptr, nullptr, nullptr, state);
    // A go-to from code only shows the object that is active already.
    if (!event) return {};
    const Quarn::DBError error = CallEngineGoto(descriptor, key, &descriptor.row, target, event, state);
    // The engine call can rebuild views, so an error ends the go-to here, before the view pointers
    // taken earlier are used again.
    if (error.IsError()) return error;
    // The view is entered only if the key given to the engine is still that of its own object.
    if (objectView && object && object->GetKey() == key) EnterView(*objectView, event);
    return error;
}

// Works with two rows: the current one to judge the focus, then the clicked one for the engine.
// With record 5 current and row 8 clicked, ResolveFocusChange sees 5 as the current row, and
// CallEngineGoto is given 8.
Quarn::DBError ActiveObjectView::GotoPartsViewRow(PartsView& partsView, const ViewEvent* event) {
    if (!event) return {};
    const Quarn::ActiveObjectState activeState(mWindow);
    Quarn::ViewTargetDescriptor descriptor(mWindow);
    const std::vector<int32_t>& shown = partsView.GetShownParts();
    descriptor.partType = PartTypeAt(mWindow.GetLayout(), shown.empty() ? -1 : shown.front());
    // The target is the row as the window stands: leaving the active object
    // is judged against the current record.
    const RowContext current = CurrentRow(mWindow);
    descriptor.row = static_cast<int64_t>(current.offset);
    descriptor.rowIsCurrent = true;
    Quarn::KTSerialKey<9> key = LayoutObject::kNoObjectKey;
    // Both conditions are needed: with no focus change a click on another record's row must still
    // make that record current.
    if (!descriptor.ResolveFocusChange(activeState, key) && partsView.IsCurrentRow()) return {};
    // The engine is given the row clicked, which becomes the current record.
    RowContext clicked = partsView.GetRow();
    PlaceRow(clicked, mWindow);
    descriptor.row = static_cast<int64_t>(clicked.offset);
    return CallEngineGoto(descriptor, key, &descriptor.row, &partsView, event, Quarn::OVStyle::kNormal);
}

// Runs the engine's go-to and sorts out what it left behind. What a repeated click needs is
// gathered beforehand, since the call may destroy the target.
Quarn::DBError ActiveObjectView::CallEngineGoto(const Quarn::ViewTargetDescriptor& descriptor,
                                                const Quarn::KTAbstractKey& key, const int64_t* row,
                                                IView* target, const ViewEvent* event,
                                                Quarn::OVStyle::State state) {
    const bool down = event && event->kind == ViewEvent::Kind::MouseDown;
    // The trigger keeps a view ID and a point in top-level coordinates, so it stays usable when
    // the target itself is gone. Without a button-down there is no click to repeat.
    std::unique_ptr<MouseEventTrigger> trigger =
        down && target ? std::make_unique<MouseEventTrigger>(*target, *event) : nullptr;
    const ViewID targetID = target ? target->ID() : IView::kNullViewID;
    const auto* objectView = dynamic_cast<const LayoutObjectView*>(target);
    // A target already outside the shown hierarchy before the call must not be taken for one that
    // the call removed.
    const bool wasShown = target && IView::ViewByIDIfExistsAndIsNotInOrphanedHierarchy(targetID);

    // The former value is put back afterwards instead of false, so that a go-to nested in another
    // leaves the outer one marked as entering.
    const bool wasEntering = std::exchange(mEntering, true);
    // The qualified name calls the DataEntryView version directly, past any override in the
    // window's class.
    Quarn::DBError error = mWindow.Quarn::DataEntryView::GotoObject(
        key, descriptor.repetition, descriptor.portalRow, row, event, state.value);
    mEntering = wasEntering;

    // Committing the record left may rebuild the views: the click then goes
    // to whatever lies under it now.
    IView* still = target ? IView::ViewByIDIfExists(targetID) : nullptr;
    const bool orphaned = wasShown && !IView::ViewByIDIfExistsAndIsNotInOrphanedHierarchy(targetID);
    // The order of the tests matters: objectView is read only once the ID lookup has shown that
    // the view still exists. A view that has lost its layout object counts as vanished as well.
    const bool vanished = target && (!still || orphaned || (objectView && !objectView->GetLayoutObject()));
    if (vanished && error.GetError() != Quarn::ActiveObjectBase::kTriggerTookEvent) {
        // The click is repeated at once, while the caller gets kTargetVanished and so does not
        // enter the old view.
        if (trigger) trigger->Perform();
        return Quarn::DBError(kTargetVanished);
    }
    // A script trigger goes first, so the go-to is handed to the running script's runtime. The
    // event is passed only with a living view, because its location is in that view's coordinates.
    if (error.GetError() == Quarn::ActiveObjectBase::kTriggerTookEvent) {
        if (Quarn::ScriptRuntimeBase* runtime = GetRunningScriptRuntime())
            runtime->CaptureTriggerAction(
                std::make_unique<AOGotoObjectTrigger>(mWindow, descriptor, still, still ? event : nullptr),
                true);
    }
    return error;
}

void ActiveObjectView::EnterView(LayoutObjectView& view, const ViewEvent* event) {
    const Quarn::ActiveObjectBase* active = mWindow.Quarn::OVWindowModel::GetActiveObject();
    // A view inside this one, such as the floating edit view, must not become the active view in
    // its own right.
    if (!active || !active->IsActive() || view.IsDescendantOf(this)) return;
    const bool wasEntering = std::exchange(mEntering, true);
    SetActiveView(&view, event, true);
    // The click is forwarded after SetActiveView, since the text that takes the caret belongs to
    // the view made active there.
    ForwardEnteringClick(view, event);
    mEntering = wasEntering;
}
