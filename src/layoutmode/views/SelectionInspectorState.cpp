/*
 * Decides which style state an object is drawn in while the inspector edits one state of one
 * component, and asks the selected views to redraw when either choice changes. The picked state
 * and mInspector.subComponent are shared: the setters write them, GetEffectiveStyleState and
 * PreviewsLook read them. The other methods pass their questions to the window's selection
 * property manager and cope with having no window.
 */
#include "docwindow/OVDocWindow.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/inspector/PropFormatter.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/CommandManager.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"

using Quarn::LayoutObject;
using Quarn::OVStyle;

OVStyle::State SelectionViewManager::GetEffectiveStyleState(const LayoutObject* object) const {
    // Each path through this block returns, so the code after it runs only for another picked
    // state or for a null object.
    if (mPickedState == OVStyle::kChecked && object) {
        const int32_t type = object->GetType();
        // Only what can be checked shows the checked state: panels, slide
        // controls, segments and fields shown as check boxes or radio buttons.
        if (type == LayoutObject::kSlideControlObject)
            return mInspector.subComponent == OVStyle::kSelf ? OVStyle::kNormal : mPickedState;
        const int32_t display = Quarn::FieldLayoutObject::DisplayTypeOf(*object);
        const bool options = type == LayoutObject::kFieldObject &&
                             (display == Quarn::FieldLayoutObject::kCheckBoxSet ||
                              display == Quarn::FieldLayoutObject::kRadioButtonSet);
        const bool checkable = type == LayoutObject::kTabPanelObject || type == LayoutObject::kSlidePanelObject ||
                               IsButtonBarSegment(*object, mWindow) || options;
        if (!checkable) return OVStyle::kNormal;
        return mPickedState;
    }
    // While a click gesture has panels recorded, a tab panel shows as checked whatever other state
    // is picked. This applies to any tab panel, not just to those in mGesturePanels.
    if (object && object->GetType() == LayoutObject::kTabPanelObject && mClickGesture && !mGesturePanels.empty())
        return OVStyle::kChecked;
    return mPickedState;
}

void SelectionViewManager::SetStyleState(OVStyle::State state) {
    if (state == mPickedState) return;
    mPickedState = state;
    RedisplaySelectedViews();
}

void SelectionViewManager::SetObjectSubComponent(OVStyle::Component component) {
    if (component == mInspector.subComponent) return;
    mInspector.subComponent = component;
    RedisplaySelectedViews();
}

// An empty state matches whichever state is picked; the component has to match either way.
bool SelectionViewManager::PreviewsLook(OVStyle::Component component, std::optional<OVStyle::State> state) {
    return mInspector.subComponent == component && (!state || *state == mPickedState);
}

void SelectionViewManager::RedisplaySelectedViews() {
    for (LayoutObjectView* view : GetSelectedViews())
        IView::PostMessage(view->ID(), nullptr, LayoutObjectRenderProxyManager::kRedisplayMessage, 0);
}

bool SelectionViewManager::IsSelectedSubType(int32_t id) const {
    return mWindow && mWindow->GetSelectionPropMgr().IsSelectedSubType(id);
}

int32_t SelectionViewManager::GetObjectAccLabelState() const {
    return mWindow ? mWindow->GetSelectionPropMgr().GetObjectAccLabelState() : 0;
}

void SelectionViewManager::SetObjectAccLabelState(int32_t value) {
    if (!mWindow) return;
    Quarn::CommandManager& undo = mWindow->GetLayoutUndoManager();
    const bool snapshots = undo.IsSnapshotEnabled();
    // Snapshots are off for this one change. The earlier setting is put back rather than plain
    // true, so a caller that had already turned them off finds them still off.
    undo.SetEnableSnapshot(false);
    mWindow->GetSelectionPropMgr().SetObjectAccLabelState(value);
    undo.SetEnableSnapshot(snapshots);
}
