#include "docwindow/OVDocWindow.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/inspector/PropFormatter.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/CommandManager.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"

using Quarn::LayoutObject;
using Quarn::OVStyle;

OVStyle::State SelectionViewManager::GetEffectiveStyleState(const LayoutObject* object) const {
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
    if (object && object->GetType() == LayoutObject::kTabPanelObject && mClickGesture && !mGesturePanels.empty())
        return OVStyle::kChecked;
    return mPickedState;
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
    undo.SetEnableSnapshot(false);
    mWindow->GetSelectionPropMgr().SetObjectAccLabelState(value);
    undo.SetEnableSnapshot(snapshots);
}
