/*
 * Takes a snapshot of a window's active object and current row, and compares a wanted target with
 * it to tell whether the focus would move. The snapshot does not follow the window: Reset must be
 * called to refresh it, and the window has to outlive it, since a plain pointer is kept.
 */
#include "ovengine/ViewTargetDescriptor.h"

#include "dbcore/DBCursor.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/DataEntryView.h"
#include "ovengine/LayoutObject.h"

namespace Quarn {

ActiveObjectState::ActiveObjectState(const DataEntryView& window) : mWindow(&window) {
    Reset();
}

void ActiveObjectState::Reset() {
    const ActiveObjectBase* active = mWindow->GetActiveObject();
    // An object that is present but not active counts as none, which leaves kind 0, the value
    // IsActive tests.
    const bool entered = active && active->IsActive();
    mKind = entered ? active->GetKind() : 0;
    mObjectKey = entered ? active->GetObjKey() : KTSerialKey<9>();
    mRepetition = entered ? active->GetRepetition() : int16_t(1);
    mPortalRow = entered ? active->GetPortalRow() : KTSerialKey<9>();
    mPortalObjectKey = entered ? active->GetPortalObjKey() : KTSerialKey<9>();
    // Find mode's rows are its requests.
    const DBRecordCursor* cursor = mWindow->GetCursor();
    if (mWindow->GetUserMode() == DataEntryView::kFindMode)
        mRowOffset = mWindow->GetCurrentRequest();
    else
        mRowOffset = cursor ? cursor->GetRowOffset() : 0;
}

bool ViewTargetDescriptor::ResolveFocusChange(const ActiveObjectState& state, KTSerialKey<9>& key) const {
    if (!rowIsCurrent || portalChanged) return true;
    if (key == LayoutObject::kNoObjectKey) return state.IsActive();
    // With repetition 2 of an object active, a target on its repetition 3 is a change.
    return !state.IsActive() || state.GetObjectKey() != key || state.GetRepetition() != repetition ||
           state.GetPortalRow() != portalRow;
}

} // namespace Quarn
