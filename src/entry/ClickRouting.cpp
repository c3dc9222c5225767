/*
 * Decides what a mouse click means while a field may be entered, and repeats clicks that could not
 * be carried out at once. ActiveObjectEventHook::Route judges the event before its target gets it,
 * asking WindowEventHookContext about the window and having it leave the active object or close
 * the popover. EnterClickedObject takes a press on an enterable object to that object's behaviour.
 * Clicks that must wait are kept in trigger objects as a view ID and a point in top-level
 * coordinates, so they outlive a rebuild of the views. The hook's mArmed flag ties the drags and
 * release of a click to the answer its press got.
 */
#include "entry/ClickRouting.h"
#include "entry/ContextMenuHooks.h"

#include "entry/ActiveObject.h"
#include "entry/ActiveObjectView.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/PopoverLayoutObjectView.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "layout/render/rows/PartsView.h"
#include "layout/window/DSDocWindow.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVSession.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "ui/dialogs/RunningScript.h"
#include "viewkit/EventSystem.h"

using Quarn::CoordPoint;

namespace {

constexpr int32_t kTriggerTookEvent = Quarn::ActiveObjectBase::kTriggerTookEvent;

// The view itself is tested first, then its parents; a null view gives null.
template <typename View> View* Enclosing(IView* view) {
    for (IView* up = view; up; up = up->GetParent())
        if (auto* found = dynamic_cast<View*>(up)) return found;
    return nullptr;
}

/// Before a click is made again the window's pending refreshes are carried
/// out, so that the click meets the views the user sees.
void PrepareForReplay(Quarn::OVWindowModel& window) {
    if (auto* docWindow = dynamic_cast<DSDocWindow*>(&window))
        docWindow->GetRefreshCoordinator().Flush(true);
}

/// A button-down at the point of the top-most view, then its button-up unless
/// a button was held.
void ReplayClick(uint64_t topMostView, CoordPoint point, int32_t button, uint64_t modifiers, bool down) {
    // The ID may name a view that has been destroyed since the click was stored; the click is then
    // dropped.
    IView* top = IView::ViewByIDIfExists(topMostView);
    if (!top) return;
    // This is read before the press below, which can itself set the pressed view. If a button is
    // really held, its own release is still to come, and a made-up one would end the press too
    // early.
    const bool held = EventSystem::GetPressedView() != nullptr;
    if (down) EventSystem::SystemEventRelativeToView_MouseDown(top, point, button, 0, 1, false, modifiers);
    if (!held) EventSystem::SystemEventRelativeToView_MouseUp(top, point, button, 0, 1, modifiers);
}

} // namespace

namespace {
ContextMenuHooks sContextMenuHooks;
} // namespace

void SetContextMenuHooks(const ContextMenuHooks& hooks) {
    // The whole set is replaced, so a hook left empty in the new set is cleared. Callers test a
    // hook before they use it.
    sContextMenuHooks = hooks;
}

const ContextMenuHooks& GetContextMenuHooks() {
    return sContextMenuHooks;
}

// True means the click was taken, even when the behaviour could not enter the object; false leaves
// it to others. Only Browse and Find mode and the left and right buttons get that far.
bool EnterClickedObject(DSDocWindow& window, IView* pressed, const ViewEvent& event) {
    const int32_t mode = window.GetUserMode();
    // Find mode enters fields to type criteria into the current request.
    if (mode != Quarn::DataEntryView::kBrowseMode && mode != Quarn::DataEntryView::kFindMode) return false;
    const bool right = event.button == ViewEvent::kRightButton;
    if (event.kind != ViewEvent::Kind::MouseDown || (event.button != ViewEvent::kLeftButton && !right)) return false;
    LayoutObjectView* view = Enclosing<LayoutObjectView>(pressed);
    // A view can outlive its layout object while the layout is rebuilt, and there is then nothing
    // to enter.
    if (!view || !view->GetLayoutObject()) return false;
    const std::shared_ptr<LayoutObjectBehavior>& behavior = view->GetBehavior();
    if (!behavior || !behavior->CanEnterObject(&event)) return false;
    // A go-to takes its click in the view gone to, so that a click made again
    // later lands at the same place.
    ViewEvent local = event;
    const LayoutViewController* controller = window.GetLayoutViewController();
    if (IView* layoutView = controller ? controller->GetLayoutView() : nullptr) {
        // The event arrives in the layout view's coordinates. Only the copy is converted; the menu
        // hook below is still given the original location.
        local.location = layoutView->ConvertPointToView(event.location, view);
        local.startLocation = layoutView->ConvertPointToView(event.startLocation, view);
    }
    // The behaviour reports the engine's error itself.
    const bool entered = behavior->EnterObject(&local);
    // A secondary click opens the menu of the field it entered, where it was pressed.
    Quarn::ActiveObjectBase* active = window.GetActiveObject();
    // The active object is fetched after the entry and checked as well, so no field menu opens if
    // the entry succeeded but nothing is active.
    if (right && entered && active && active->IsActive() && sContextMenuHooks.fieldMenu)
        sContextMenuHooks.fieldMenu(window, event.location);
    return true;
}

// Trigger actions ---------------------------------------------------------------------

MouseEventTrigger::MouseEventTrigger(IView& eventView, const ViewEvent& event)
    : mButton(event.button), mModifiers(event.modifiers), mIsDown(event.kind == ViewEvent::Kind::MouseDown) {
    // Top-level coordinates are used because the pressed view may be rebuilt or moved before the
    // click is repeated. Without a top-level view the ID is 0 and the location stays unconverted.
    IView* top = eventView.GetTopLevelView();
    mTopMostView = top ? top->ID() : 0;
    mPoint = top ? eventView.ConvertPointToView(event.location, top) : event.location;
}

// Run later by a script's runtime, this flushes pending refreshes first, while Perform repeats the
// click directly for callers that have dealt with the views themselves.
void MouseEventTrigger::PerformAction(Quarn::OVWindowModel& window) {
    PrepareForReplay(window);
    Perform();
}

void MouseEventTrigger::Perform() {
    ReplayClick(mTopMostView, mPoint, mButton, mModifiers, mIsDown);
}

AOGotoObjectTrigger::AOGotoObjectTrigger(DSDocWindow& window, const Quarn::ViewTargetDescriptor& descriptor,
                                         IView* eventView, const ViewEvent* event)
    : mDescriptor(descriptor), mLayoutKey(window.GetLayoutKey()) {
    IView* top = eventView ? eventView->GetTopLevelView() : nullptr;
    // Without an event or a top-level view only the descriptor and the layout key are stored, and
    // the go-to is repeated from these.
    if (!event || !top) return;
    mTopMostView = top->ID();
    mPoint = eventView->ConvertPointToView(event->location, top);
    mModifiers = event->modifiers;
    mHadButtonDown = event->kind == ViewEvent::Kind::MouseDown;
    mButton = event->button;
}

// Checks whether the stored point still hits the stored target. The row is compared only if the
// hit lies in a parts view, and a hit outside any object matches only a descriptor that names no
// object.
bool AOGotoObjectTrigger::IsSameTarget(IView& top) const {
    IView* hit = top.HitTest(mPoint);
    const PartsView* parts = Enclosing<PartsView>(hit);
    if (parts && static_cast<int64_t>(parts->GetRowOffset()) != mDescriptor.row) return false;
    const LayoutObjectView* view = Enclosing<LayoutObjectView>(hit);
    const Quarn::LayoutObject* object = view ? view->GetLayoutObject() : nullptr;
    if (!view) return mDescriptor.objectKey == Quarn::LayoutObject::kNoObjectKey;
    return object && object->GetKey() == mDescriptor.objectKey;
}

void AOGotoObjectTrigger::PerformAction(Quarn::OVWindowModel& window) {
    auto* docWindow = dynamic_cast<DSDocWindow*>(&window);
    // Object keys and rows belong to one layout, so the go-to is dropped if the script has
    // switched to another.
    if (!docWindow || docWindow->GetLayoutKey() != mLayoutKey) return;
    PrepareForReplay(window);
    IView* top = IView::ViewByIDIfExistsAndIsNotInOrphanedHierarchy(mTopMostView);
    // The hit test must follow the flush above, or it would judge views that are about to be
    // replaced.
    const bool sameTarget = top && mHadButtonDown && IsSameTarget(*top);

    // The focus is judged again: the script may have moved it.
    const Quarn::ActiveObjectState state(window);
    Quarn::ViewTargetDescriptor target = mDescriptor;
    // Row 0 or below never counts as current. If the go-to was for row 4 and the script moved to
    // row 6, this becomes false even if it was true at the click.
    target.rowIsCurrent =
        mDescriptor.row > 0 && static_cast<uint64_t>(mDescriptor.row) == state.GetRowOffset();
    Quarn::KTSerialKey<9> key = mDescriptor.objectKey;
    Quarn::DBError error;
    if (target.ResolveFocusChange(state, key)) {
        Quarn::ActiveObjectBase* active = docWindow->Quarn::OVWindowModel::GetActiveObject();
        // An empty row, or a spot without an object in the current record, has nothing to enter,
        // so the active object is only left.
        if (mDescriptor.partType == Quarn::LayoutPart::kEmptyRowPart ||
            (target.rowIsCurrent && mDescriptor.objectKind == 0)) {
            // Leaving keeps what was typed, as any click that commits does.
            if (active) error = active->Exit(true);
        } else if (!sameTarget) {
            // A negative row stands for none and is passed as null. This branch runs only when the
            // click cannot be repeated on the same target; otherwise the click at the end does the
            // going.
            const int64_t* row = mDescriptor.row >= 0 ? &mDescriptor.row : nullptr;
            error = docWindow->GotoObject(key, mDescriptor.repetition, mDescriptor.portalRow, row, nullptr,
                                          Quarn::OVStyle::kNormal.value);
        }
    }
    if (error.GetError() == kTriggerTookEvent) {
        // Another trigger may take this go-to as well. A copy of the action is then queued, with
        // the descriptor as first stored, and nothing is reported as an error.
        if (Quarn::ScriptRuntimeBase* runtime = GetRunningScriptRuntime())
            runtime->CaptureTriggerAction(std::make_unique<AOGotoObjectTrigger>(*this), true);
        return;
    }
    docWindow->GetSession().HandleError(error);
    // The object is under the click again: the click itself goes to it.
    if (!error.IsError() && sameTarget) ReplayClick(mTopMostView, mPoint, mButton, mModifiers, true);
}

// The event hook ------------------------------------------------------------------------

bool ActiveObjectEventHook::Route(IEventHookContext& context, const ViewEvent& event) {
    const bool down = event.kind == ViewEvent::Kind::MouseDown;
    const bool up = event.kind == ViewEvent::Kind::MouseUp;
    // With nothing entered, no popover open and no swallowed click under way, there is nothing to
    // protect.
    if (!context.HasActiveView() && mArmed && !context.IsPopoverShown()) return true;
    // The release of a swallowed click is swallowed too and arms the hook again. After a press
    // beside a form's objects, mArmed is false: drags stop below, the release stops here, and the
    // next click is judged afresh.
    if (up && !mArmed) {
        mArmed = true;
        return false;
    }
    if (!down && !up) {
        // The drags of a swallowed click are swallowed with it.
        if (event.IsMouse()) return mArmed;
        return true;
    }
    // The trigger is made before anything is left or closed, while the event's view still has its
    // place in the hierarchy.
    std::unique_ptr<MouseEventTrigger> trigger = context.MakeTrigger(event);
    const IEventHookContext::Target target = context.FindTarget(event);
    const bool layoutMode = context.IsLayoutMode();
    bool needsExit = down && !target.takesEvents && context.IsActiveObjectViewShown();
    // In layout mode a press on another text object ends the text being edited even though that
    // object takes events itself.
    if (down && layoutMode && context.IsEditingLayoutText() && target.isOtherTextObject) needsExit = true;
    // This comes before any exit, so a click within the edited field moves the caret and does not
    // commit the field.
    if (target.belongsToActiveObject) {
        mArmed = true;
        return true;
    }

    bool result = true;
    int32_t error = 0;
    if (needsExit && context.HasActiveView()) {
        error = context.ExitActiveObject();
        // The trigger is moved away here, but the error also makes the result false, so the replay
        // at the end is not reached with an empty one.
        if (error == kTriggerTookEvent) context.Capture(std::move(trigger));
        // Outside the layout (the zoom and mode controls, the status area) the
        // click was for a control of the window's own: it goes on to it.
        result = error == 0 && (target.takesEvents || (context.IsTableView() && !layoutMode) ||
                                context.IsOutsideLayoutViews(event));
        // A click beside the objects of a form only leaves the field; a
        // secondary one then brings the window's own menu, once it is over.
        if (error == 0 && !layoutMode && !result && event.button == ViewEvent::kRightButton)
            context.ShowWindowMenuLater(event);
    } else if (up && context.HasActiveView() && !target.takesEvents) {
        // A release over something that cannot be entered is kept from it while a field stays
        // active.
        result = false;
    }

    // The popover is closed only if the exit above succeeded; a refused value keeps both the field
    // and the popover as they are.
    if (down && !layoutMode && error == 0 && context.IsPopoverShown() && !context.IsInsidePopover(event) &&
        !context.IsOutsideLayoutViews(event)) {
        const int32_t closed = context.ClosePopover();
        if (closed == kTriggerTookEvent) context.Capture(std::move(trigger));
        // A press on a popover button is swallowed after the close, or the same click could open a
        // popover again.
        if (closed != 0 || target.isPopoverButton) result = false;
    }

    mArmed = result;
    // The original press is swallowed because a repeated one takes its place, while mArmed stays
    // true so that the following events pass. A press on the zoom control with a field entered
    // goes this way: it needs the exit, lies outside the layout, and is repeated after the commit.
    if (result && needsExit && !layoutMode) {
        // A table view rebuilt its rows as the record was committed: the
        // click goes to the view now under it.
        context.ReplayNow(std::move(trigger));
        return false;
    }
    return result;
}

// The window's answers --------------------------------------------------------------------

IView* WindowEventHookContext::TargetView(const ViewEvent& event) const {
    // While a button is held its events belong to the view that was pressed, wherever the pointer
    // is by now.
    if (IView* pressed = EventSystem::GetPressedView()) return pressed;
    IView* top = mEventView.GetTopLevelView();
    return top ? top->HitTest(mEventView.ConvertPointToView(event.location, top)) : nullptr;
}

bool WindowEventHookContext::HasActiveView() const {
    return mView.GetActiveView() != nullptr;
}

bool WindowEventHookContext::IsActiveObjectViewShown() const {
    // An entered object whose view stays in the layout counts as shown too.
    return mView.IsVisible() || HasActiveView();
}

bool WindowEventHookContext::IsLayoutMode() const {
    return mWindow.GetUserMode() == Quarn::DataEntryView::kLayoutMode;
}

bool WindowEventHookContext::IsTableView() const {
    return mWindow.IsTableView();
}

bool WindowEventHookContext::IsEditingLayoutText() const {
    const Quarn::ActiveObjectBase* active = mWindow.Quarn::OVWindowModel::GetActiveObject();
    return active && active->GetOwner() == Quarn::ActiveObjectBase::kLayoutOwner &&
           active->GetKind() == Quarn::ActiveObjectBase::kTextKind;
}

bool WindowEventHookContext::IsPopoverShown() const {
    const LayoutViewController* controller = mWindow.GetLayoutViewController();
    const LayoutView* layoutView = controller ? controller->GetLayoutView() : nullptr;
    const IView* popover = layoutView ? layoutView->GetActivePopoverView() : nullptr;
    return popover && popover->IsVisible();
}

IEventHookContext::Target WindowEventHookContext::FindTarget(const ViewEvent& event) {
    // Without a layout object under the event the object flags keep their initial values, and only
    // the two tests for the active object can still set one.
    Target target;
    IView* view = TargetView(event);
    LayoutObjectView* objectView = Enclosing<LayoutObjectView>(view);
    const Quarn::LayoutObject* object = objectView ? objectView->GetLayoutObject() : nullptr;
    if (object) {
        const std::shared_ptr<LayoutObjectBehavior>& behavior = objectView->GetBehavior();
        target.takesEvents = behavior && behavior->CanEnterObject(&event);
        const Quarn::ActiveObjectBase* active = mWindow.Quarn::OVWindowModel::GetActiveObject();
        target.isOtherTextObject = object->GetType() == Quarn::LayoutObject::kTextObject && active &&
                                   object->GetKey() != active->GetObjKey();
        target.isPopoverButton = object->GetType() == Quarn::LayoutObject::kPopoverButtonObject;
    }
    // The edited object can be shown in two places: in the edit view floating inside mView, or in
    // its own view left in the layout. Both count.
    target.belongsToActiveObject =
        view && (view->IsDescendantOf(&mView) || (objectView && objectView == mView.GetActiveView()));
    // The text ruler edits the paragraphs of the text being typed into: a
    // press on it keeps the field entered.
    if (mWindow.IsInTextRuler(view)) target.belongsToActiveObject = true;
    return target;
}

bool WindowEventHookContext::IsInsidePopover(const ViewEvent& event) {
    const LayoutViewController* controller = mWindow.GetLayoutViewController();
    LayoutView* layoutView = controller ? controller->GetLayoutView() : nullptr;
    IView* popover = layoutView ? layoutView->GetActivePopoverView() : nullptr;
    if (!popover) return false;
    IView* view = TargetView(event);
    if (view && (view == popover || view->IsDescendantOf(popover))) return true;
    // The second test goes by position: the event's view may lie outside the popover's branch of
    // the hierarchy although the point is over it.
    return popover->HitTest(mEventView.ConvertPointToView(event.location, popover)) != nullptr;
}

bool WindowEventHookContext::IsOutsideLayoutViews(const ViewEvent& event) {
    const LayoutViewController* controller = mWindow.GetLayoutViewController();
    LayoutView* layoutView = controller ? controller->GetLayoutView() : nullptr;
    // With no layout view every point counts as outside, so Route lets such a click go on to the
    // window's own controls.
    if (!layoutView) return true;
    return !layoutView->GetVisibleBounds().Contains(
        mEventView.ConvertPointToView(event.location, layoutView));
}

int32_t WindowEventHookContext::ExitActiveObject() {
    Quarn::ActiveObjectBase* active = mWindow.Quarn::OVWindowModel::GetActiveObject();
    // The click commits what was typed.
    return active ? active->Exit(true).GetError() : 0;
}

int32_t WindowEventHookContext::ClosePopover() {
    Quarn::ActiveObjectBase* active = mWindow.Quarn::OVWindowModel::GetActiveObject();
    if (!active) return 0;
    // Whatever is entered inside the popover is left, keeping its value, as
    // the popover closes.
    const int32_t error = active->ExitPopover(true).GetError();
    // A failed exit, or one taken by a trigger, leaves the popover open, and the caller gets the
    // code to act on.
    if (error != 0) return error;
    const LayoutViewController* controller = mWindow.GetLayoutViewController();
    LayoutView* layoutView = controller ? controller->GetLayoutView() : nullptr;
    if (PopoverLayoutObjectView* popover = layoutView ? layoutView->GetActivePopoverView() : nullptr) {
        // The active popover is cleared before the animation starts, so IsPopoverShown no longer
        // counts it while it is still fading.
        layoutView->SetActivePopoverView(nullptr);
        popover->AnimateVisibility(false);
    }
    return 0;
}

std::unique_ptr<MouseEventTrigger> WindowEventHookContext::MakeTrigger(const ViewEvent& event) {
    return std::make_unique<MouseEventTrigger>(mEventView, event);
}

void WindowEventHookContext::Capture(std::unique_ptr<MouseEventTrigger> trigger) {
    Quarn::ScriptRuntimeBase* runtime = GetRunningScriptRuntime();
    // Without a running script there is no one to repeat the click later, and the trigger is
    // discarded.
    if (runtime && trigger) runtime->CaptureTriggerAction(std::move(trigger), false);
}

void WindowEventHookContext::ShowWindowMenuLater(const ViewEvent& event) {
    const Quarn::CoordPoint point = mEventView.ConvertPointToView(event.location, nullptr);
    // Both coordinates are cut to whole numbers, x in the upper 32 bits and y in the lower. The
    // point 10, 20 becomes 10 * 4294967296 + 20 = 42949672980. Going through uint32_t keeps the
    // sign bits of a negative y out of the half that holds x.
    const int64_t packed = int64_t((uint64_t(uint32_t(int32_t(point.x))) << 32) | uint32_t(int32_t(point.y)));
    IView::PostMessage(mView.ID(), nullptr, ActiveObjectView::kShowWindowMenuMessage, packed);
}

void WindowEventHookContext::ReplayNow(std::unique_ptr<MouseEventTrigger> trigger) {
    // The views are brought up to date first, so that the repeated click is hit-tested against the
    // rows as they stand after the commit.
    mWindow.UpdateViewsIfNeeded();
    if (trigger) trigger->Perform();
}
