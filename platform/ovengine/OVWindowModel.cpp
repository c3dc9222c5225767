#include "ovengine/OVWindowModel.h"

#include "dbcore/DBCursor.h"
#include "ovengine/CommandManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"

namespace Quarn {

namespace {
// Window style: the user may zoom the window (the zoom commands, the wheel
// with its modifier). A new window has it; a copy takes its source's styles.
constexpr uint32_t kZoomableStyle = 0x80000;
} // namespace

OVWindowModel::OVWindowModel(OVFileUser& fileUser, const KTAbstractKey& layoutKey, const unistring* name,
                             const CoordRect* rect, uint32_t windowId, uint32_t flags)
    : DataEntryView(fileUser, layoutKey), mWindowId(windowId), mFlags(flags), mStyles(kZoomableStyle) {
    if (name) mWindowName = *name;
    if (rect) mState = {*rect, *rect};
}

OVWindowModel::OVWindowModel(const OVWindowModel& source, const KTAbstractKey& layoutKey,
                             const unistring* name, const CoordRect* rect, uint32_t windowId, uint32_t flags)
    : DataEntryView(source, layoutKey), mWindowId(windowId), mWindowName(name ? *name : source.mWindowName),
      mState(rect ? WindowState{*rect, *rect} : source.mState), mRulerUnits(source.mRulerUnits),
      mFlags(source.mFlags | flags), mStyles(source.mStyles) {}

OVWindowModel::~OVWindowModel() {
    SetCardWindowParent(nullptr);
    if (mChildCardWindow) mChildCardWindow->mCardWindowParent = nullptr;
}

bool OVWindowModel::IsValidActiveDocWindow() const {
    return IsInitialized() && !mHidden && GetFileUser().IsOpen();
}

void OVWindowModel::SetWindowBounds(const CoordRect& rect) {
    mState.frameRect = rect;
}

int32_t OVWindowModel::GetLayoutAccess() const {
    return GetLayout() ? GetLayout()->GetLayoutAccess() : kModifyAccess;
}

int32_t OVWindowModel::GetLayoutDataAccess() const {
    return GetLayout() ? GetLayout()->GetLayoutDataAccess() : kModifyAccess;
}

CommandManager& OVWindowModel::GetLayoutUndoManager() {
    if (!mLayoutUndoManager) mLayoutUndoManager = std::make_unique<CommandManager>();
    return *mLayoutUndoManager;
}

ScriptRuntimeBase* OVWindowModel::GetScriptRuntime() const {
    return GetSession().GetScriptRuntime();
}

void OVWindowModel::SetWindowName(const unistring& name) {
    if (name == mWindowName) return;
    mWindowName = name;
    OnWindowNameChange();
}

unistring OVWindowModel::GetDisplayName() const {
    return mWindowName.empty() ? GetFileUser().GetBaseName() : mWindowName;
}

void OVWindowModel::ShowWindow() {
    SetVisibility(false, false);
}

void OVWindowModel::HideWindow() {
    SetVisibility(true, false);
}

void OVWindowModel::MinimizeWindow() {
    SetVisibility(false, true);
}

void OVWindowModel::SetVisibility(bool hidden, bool minimized) {
    if (hidden == mHidden && minimized == mMinimized) return;
    mHidden = hidden;
    mMinimized = minimized;
    if (IsInitialized()) GetSession().OnWindowListChange();
}

void OVWindowModel::SetCardWindowParent(OVWindowModel* parent) {
    if (parent == mCardWindowParent) return;
    if (mCardWindowParent) mCardWindowParent->mChildCardWindow = nullptr;
    mCardWindowParent = parent;
    if (parent) {
        if (parent->mChildCardWindow) parent->mChildCardWindow->mCardWindowParent = nullptr;
        parent->mChildCardWindow = this;
    }
}

DBError OVWindowModel::CloseWindow() {
    return GetSession().CloseWindow(*this, true);
}

DBError OVWindowModel::OnCloseWindow() {
    return CommitRecord();
}

DBError OVWindowModel::CallScriptTrigger(int32_t trigger, uint32_t flags, const LayoutObject* object) {
    mLastTrigger = {trigger, flags, object ? object->GetKey() : LayoutObject::kNoObjectKey};
    ++mTriggerCallCount;
    return DBError();
}

void OVWindowModel::OnRecordChange() {
    const DBRecordCursor* cursor = GetCursor();
    if (cursor)
        OnRowSelectionChange(0, 0, cursor->GetRowKey());
    else
        OnRowSelectionChange(0, 0, KNull);
}

} // namespace Quarn
