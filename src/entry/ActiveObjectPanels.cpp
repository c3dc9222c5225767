// Keys on the segments of button bars and on the panels of tab and slide
// controls, and the switch a panel-switch trigger's script holds back.
#include "entry/ActiveObjectPanels.h"
#include "entry/ActiveObject.h"

#include "entry/ActiveObjectView.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/window/DSDocWindow.h"
#include "ovengine/DotLayoutObject.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "ovengine/SegmentedBarLayoutObject.h"
#include "ovengine/TabLayoutObject.h"
#include "platkit/XKeyDown.h"
#include "platkit/XSound.h"
#include "viewkit/ViewEvent.h"

#include <algorithm>

namespace {

using Quarn::LayoutObject;
using Quarn::LayoutObjectStore;

/// The object trigger that runs as the user enters an object, and the one
/// that runs before a panel comes in front.
constexpr int32_t kObjectEnteredTrigger = 1;
constexpr int32_t kPanelSwitchedTrigger = 7;

bool IsArrowKey(XKeyDownType key) {
    return key == kKeyLeftArrow || key == kKeyUpArrow || key == kKeyRightArrow || key == kKeyDownArrow;
}

bool IsPressKey(XKeyDownType key) {
    return key == kKeyReturn || key == kKeySpace;
}

/// The control a panel lies on (a tab or slide control), or the control
/// itself; none for anything else.
const LayoutObject* PanelControlOf(const LayoutObjectStore& store, const LayoutObject* object) {
    if (!object) return nullptr;
    switch (object->GetType()) {
    case LayoutObject::kTabControlObject:
    case LayoutObject::kSlideControlObject:
        return object;
    case LayoutObject::kTabPanelObject:
    case LayoutObject::kSlidePanelObject:
        // A panel knows its control only as its parent, so the control comes from the store by
        // key; callers test the result for null.
        return store.Get(object->GetParentKey());
    default:
        return nullptr;
    }
}

// The order of the store's children is kept, because MovePanelTabFocus takes the neighbours in
// this list as left and right. Children of other types are left out, so a step cannot land on one.
std::vector<LayoutObject*> PanelsOf(const LayoutObjectStore& store, const LayoutObject& control) {
    std::vector<LayoutObject*> panels;
    for (LayoutObject* child : store.GetChildren(control.GetKey()))
        if (child->GetType() == LayoutObject::kTabPanelObject ||
            child->GetType() == LayoutObject::kSlidePanelObject)
            panels.push_back(child);
    return panels;
}

/// A slide control showing no dots offers nothing to choose among from the keyboard.
bool HidesDots(const LayoutObject& control) {
    // A control that is not a DotLayoutObject gives null here and so counts as not hiding
    // anything; the callers need no test of their own for tab controls.
    const auto* slides = dynamic_cast<const Quarn::DotLayoutObject*>(&control);
    return slides && slides->HidesDots();
}

} // namespace

// The result is false only on the branch that beeps. An arrow that does not fit the bar's
// direction, or that meets its end, moves nothing yet still counts as handled, with no beep.
bool ActiveObject::HandleButtonBarKeyDown(const ViewEvent& event) {
    const XKeyDownType key = XGetKeyDownType(event);
    bool handled = true;
    // An arrow held with Control fails this test, and as it is no press key either, it ends in the
    // beep.
    if (IsArrowKey(key) && (event.modifiers & ViewEvent::kControl) == 0) {
        MoveButtonBarFocus(key);
    } else if (IsPressKey(key)) {
        ActiveObjectView* host = GetActiveObjectView();
        PressButtonView(host ? host->GetActiveView() : nullptr);
    } else {
        XSound::SysBeep(1);
        handled = false;
    }
    // Tested after the key has acted, since a move hands the focus to another segment and this
    // object may no longer be the active one.
    if (IsActive()) RevealActiveObject(false, false);
    return handled;
}

void ActiveObject::MoveButtonBarFocus(int32_t keyType) {
    const Quarn::OVLayout* layout = GetWindow().GetLayout();
    const LayoutObject* segment = GetLayoutObj();
    if (!layout || !segment) return;
    const LayoutObjectStore& store = layout->GetObjectStore();
    // The cast also covers a parent that is some other kind of object: the key then does nothing.
    const auto* bar =
        dynamic_cast<const Quarn::SegmentedBarLayoutObject*>(store.Get(segment->GetParentKey()));
    if (!bar) return;
    const bool vertical = bar->HasSegmentedBarFlag(Quarn::SegmentedBarLayoutObject::kVerticalFlag);
    // Only the two arrows along the bar count: in a vertical bar Up and Down move, and Left and
    // Right return below.
    const int32_t previousKey = vertical ? kKeyUpArrow : kKeyLeftArrow;
    const int32_t nextKey = vertical ? kKeyDownArrow : kKeyRightArrow;
    if (keyType != previousKey && keyType != nextKey) return;
    const std::vector<LayoutObject*> segments = store.GetChildren(bar->GetKey());
    // The search compares pointers, so it relies on the segment and the children being the same
    // objects of this layout's store.
    const auto at = std::find(segments.begin(), segments.end(), segment);
    if (at == segments.end()) return;
    const LayoutObject* next = nullptr;
    // With three segments and the focus on the second, the previous key gives the first and the
    // next key the third; on the first, the previous key leaves null.
    if (keyType == previousKey && at != segments.begin()) next = *(at - 1);
    if (keyType == nextKey && at + 1 != segments.end()) next = *(at + 1);
    // The bar's ends stop the move: there is no wrapping round.
    if (!next) return;
    (void)GetWindow().GotoObject(next->GetKey(), 1, 0);
}

// Unlike the button bar's keys, a key not taken here, such as Up, Down or an arrow with Control,
// returns false without a beep and before anything is revealed.
bool ActiveObject::HandlePanelTabKeyDown(const ViewEvent& event) {
    const XKeyDownType key = XGetKeyDownType(event);
    const bool control = (event.modifiers & ViewEvent::kControl) != 0;
    if ((key == kKeyLeftArrow || key == kKeyRightArrow) && !control)
        MovePanelTabFocus(key);
    else if (IsPressKey(key))
        SwitchToFocusedPanel();
    else
        return false;
    if (IsActive()) RevealActiveObject(false, false);
    return true;
}

// Moves only the keyboard's choice; the panel in front stays until SwitchToFocusedPanel. With
// panels A, B, C, A in front and nothing chosen, Right first chooses A, runs the entered trigger,
// then goes on to B in the same key press.
void ActiveObject::MovePanelTabFocus(int32_t keyType) {
    const Quarn::OVLayout* layout = GetWindow().GetLayout();
    if (!layout) return;
    const LayoutObjectStore& store = layout->GetObjectStore();
    const LayoutObject* control = PanelControlOf(store, GetLayoutObj());
    if (!control || HidesDots(*control)) return;
    const std::vector<LayoutObject*> panels = PanelsOf(store, *control);
    if (panels.empty()) return;
    const LayoutObject* selected = store.Get(GetSelectedPanelKey());
    auto at = std::find(panels.begin(), panels.end(), selected);
    if (at == panels.end()) {
        // Nothing chosen yet: the choice starts at the panel in front, as if
        // the control had just been entered.
        at = std::find(panels.begin(), panels.end(), store.GetVisiblePanel(*control));
        // No panel of the list is in front: the first one serves, which exists because an empty
        // list returned above.
        if (at == panels.end()) at = panels.begin();
        SetSelectedPanelKey((*at)->GetKey());
        (void)GetWindow().CallScriptTrigger(kObjectEnteredTrigger, 0, control);
    }
    // Kept before the iterator moves, both to notice a step stopped at either end and to restyle
    // the panel that loses the choice.
    const LayoutObject* previous = *at;
    if (keyType == kKeyLeftArrow && at != panels.begin()) --at;
    if (keyType == kKeyRightArrow && at + 1 != panels.end()) ++at;
    if (*at == previous) return;
    SetSelectedPanelKey((*at)->GetKey());
    RestylePanels(previous->GetKey(), (*at)->GetKey());
    Invalidate();
}

// Both panels need it: one loses the look of the chosen panel and the other gains it. Without a
// window or its manager there is nothing drawn to update.
void ActiveObject::RestylePanels(const Quarn::KTAbstractKey& previous, const Quarn::KTAbstractKey& next) {
    DSDocWindow* window = GetDocWindow();
    LayoutObjectRenderProxyManager* manager = window ? window->GetRenderProxyManager() : nullptr;
    if (!manager) return;
    for (const Quarn::KTAbstractKey* key : {&previous, &next}) {
        manager->RestyleObject(*key, false);
        manager->InvalidateObjectAppearance(*key);
    }
}

// Ends in one of three ways: nothing to do, the switch put off until a running script is over, or
// the trigger asked and the panel selected at once.
void ActiveObject::SwitchToFocusedPanel() {
    const Quarn::OVLayout* layout = GetWindow().GetLayout();
    if (!layout) return;
    const LayoutObjectStore& store = layout->GetObjectStore();
    const LayoutObject* panel = store.Get(GetSelectedPanelKey());
    const LayoutObject* control = PanelControlOf(store, GetLayoutObj());
    if (!panel || !control || HidesDots(*control)) return;
    // The chosen key may belong to another control's panel, which must not be switched from here.
    // A panel already in front returns before the trigger, so its script does not run for nothing.
    if (panel->GetParentKey() != control->GetKey() || store.GetVisiblePanel(*control) == panel) return;
    // A copy of the key, because a script may run before it is used; from here on the panel's
    // pointer is not needed.
    const Quarn::KTSerialKey<9> panelKey = panel->GetKey();
    // A trigger's script is under way: the switch waits until it is over.
    Quarn::ScriptRuntimeBase* runtime = GetWindow().GetScriptRuntime();
    if (runtime && runtime->IsTriggerActive()) {
        runtime->CaptureTriggerAction(std::make_unique<SwitchPanelByKeyDownAction>(GetWindow(), panelKey),
                                      false);
        return;
    }
    // The control's own trigger may refuse the switch (its script ends false).
    if (GetWindow().CallScriptTrigger(kPanelSwitchedTrigger, 0, control).IsError()) return;
    // The script may have ended the entry in this object, so its state is asked again before the
    // panel is selected.
    if (!IsActive()) return;
    (void)SelectPanel(panelKey);
}

// Keeps keys rather than pointers, as the script still to finish may change the layout or its
// objects before the action is performed.
SwitchPanelByKeyDownAction::SwitchPanelByKeyDownAction(const Quarn::OVWindowModel& window,
                                                       const Quarn::KTAbstractKey& panel)
    : mLayoutKey(window.GetLayoutKey()), mPanel(panel) {}

// Looks everything up afresh from the window. A missing layout or panel, or an active object that
// is not on a panel control, drops the switch silently.
void SwitchPanelByKeyDownAction::PerformAction(Quarn::OVWindowModel& window) {
    // The trigger's script went to another layout: the key is dropped.
    if (!(window.GetLayoutKey() == mLayoutKey)) return;
    const Quarn::OVLayout* layout = window.GetLayout();
    const LayoutObject* panel = layout ? layout->GetObjectStore().Get(mPanel) : nullptr;
    auto* active = dynamic_cast<ActiveObject*>(window.GetActiveObject());
    if (!panel || !active || !active->IsActive() ||
        active->GetKind() != Quarn::ActiveObjectBase::kPanelTabKind)
        return;
    // The choice may have moved during the script, so the panel of the key press is set again.
    // SwitchToFocusedPanel then repeats its own tests, such as the panel's parent, and asks the
    // control's trigger.
    active->SetSelectedPanelKey(mPanel);
    active->SwitchToFocusedPanel();
}
