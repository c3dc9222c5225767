#include "ovengine/OVWindowModel.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRowSet.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/CommandManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "ovengine/ScriptRuntimeBase.h"

namespace Quarn {

namespace {
// Window style: the user may zoom the window (the zoom commands, the wheel
// with its modifier). A new window has it; a copy takes its source's styles.
constexpr uint32_t kZoomableStyle = 0x80000;
// Window style: the program brings its interface up to date everywhere when
// the window opens and when it closes. A new window has it.
constexpr uint32_t kInterfaceFollowsStyle = 0x4;
// Window styles of an ordinary document window, which a new window has: it
// takes part in window cycling, and the user may resize, close, minimise and
// maximise it.
constexpr uint32_t kCyclingStyle = 0x2, kResizableStyle = 0x200, kClosableStyle = 0x10000,
                   kMinimizableStyle = 0x20000, kMaximizableStyle = 0x40000;
constexpr uint32_t kNewWindowStyles = kZoomableStyle | kInterfaceFollowsStyle | kCyclingStyle |
                                      kResizableStyle | kClosableStyle | kMinimizableStyle |
                                      kMaximizableStyle;
} // namespace

OVWindowModel::OVWindowModel(OVFileUser& fileUser, const KTAbstractKey& layoutKey, const unistring* name,
                             const CoordRect* rect, uint32_t windowId, uint32_t flags)
    : DataEntryView(fileUser, layoutKey), mWindowId(windowId), mFlags(flags), mStyles(kNewWindowStyles) {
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

int32_t OVWindowModel::GetUndoOperation() const {
    if (GetUserMode() == kLayoutMode) return mLayoutUndoManager ? mLayoutUndoManager->GetUndoKind() : -1;
    return mUndoOperation;
}

int32_t OVWindowModel::GetRedoOperation() const {
    if (GetUserMode() == kLayoutMode) return mLayoutUndoManager ? mLayoutUndoManager->GetRedoKind() : -1;
    return mRedoOperation;
}

namespace {

// A step's snapshot knows whether the layout was dirty when the step was
// made, not whether the layout was saved since: the layout matches the file
// exactly when the steps stand where they stood at the last save.
void FollowSavePoint(OVLayout* layout, const CommandManager& manager) {
    if (layout && layout->IsOpen()) layout->SetDirty(manager.GetUndoCount() != manager.GetSavePoint());
}

} // namespace

DBError OVWindowModel::DoUndo() {
    if (GetUserMode() != kLayoutMode) return DBError(DBError::kInvalidRequest);
    const DBError error = GetLayoutUndoManager().Undo();
    if (!error.IsError()) FollowSavePoint(GetLayout(), GetLayoutUndoManager());
    return error;
}

DBError OVWindowModel::DoRedo() {
    if (GetUserMode() != kLayoutMode) return DBError(DBError::kInvalidRequest);
    const DBError error = GetLayoutUndoManager().Redo();
    if (!error.IsError()) FollowSavePoint(GetLayout(), GetLayoutUndoManager());
    return error;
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

namespace {
// The layout's trigger for being left runs as its window closes.
constexpr int32_t kLayoutLeftTrigger = 102;
// Trigger flag: the close's trigger has run; the close that comes again after
// its script does not run it anew.
constexpr uint32_t kCloseTriggerRan = 0x100000;
} // namespace

DBError OVWindowModel::OnCloseWindow() {
    if (DBError error = CommitRecord(); error.IsError()) return error;
    if (HasTriggerFlag(kCloseTriggerRan)) return DBError();
    const OVLayout* layout = GetLayout();
    const bool last = GetFileUser().GetWindowCount() <= 1;
    const bool layoutLeft = layout && layout->GetScriptTrigger(kLayoutLeftTrigger);
    const bool closing = HasFileTrigger(kWindowClosingTrigger);
    const bool lastClosing = last && HasFileTrigger(kLastWindowClosingTrigger);
    if (!layoutLeft && !closing && !lastClosing) return DBError();
    SetTriggerFlags(kCloseTriggerRan);
    // A script that pauses in a trigger takes the close over: the window
    // stays, and the program does what is left once the script is done.
    const auto paused = [this] {
        const ScriptRuntimeBase* runtime = GetScriptRuntime();
        return runtime && runtime->IsPaused();
    };
    // The file's scripts for a closing window may keep it open: a false
    // result cancels the close, and the next close asks them again.
    for (const int32_t event : {kWindowClosingTrigger, kLastWindowClosingTrigger}) {
        if (event == kLastWindowClosingTrigger && !last) continue;
        const DBError result = CallFileTrigger(event);
        if (paused()) return DBError(DBSession::kCloseTriggerPending);
        if (result.GetError() == DBError::kUserCancel) {
            ClearTriggerFlags(kCloseTriggerRan);
            return result;
        }
    }
    if (layoutLeft) (void)CallScriptTrigger(kLayoutLeftTrigger, 0);
    if (paused()) return DBError(DBSession::kCloseTriggerPending);
    return DBError();
}

bool OVWindowModel::HasFileTrigger(int32_t trigger) const {
    for (const OVFileUser::FileTrigger& entry : GetFileUser().GetWindowTriggers())
        if (entry.enabled && entry.trigger.event == trigger && !entry.trigger.scriptName.empty()) return true;
    return false;
}

void OVWindowModel::OnBroughtToFront() {
    if (!mOpened || HasTriggerFlag(kCloseTriggerRan)) return;
    (void)CallFileTrigger(kWindowToFrontTrigger);
}

DBError OVWindowModel::CallFileTrigger(int32_t trigger) {
    if (HasTriggerFlag(kTriggersHeld)) return DBError();
    for (const OVFileUser::FileTrigger& entry : GetFileUser().GetWindowTriggers()) {
        if (!entry.enabled || entry.trigger.event != trigger || entry.trigger.scriptName.empty()) continue;
        ScriptRuntimeBase* runtime = GetScriptRuntime();
        if (!runtime) return DBError(ScriptRuntimeBase::kStepNotAvailable);
        const bool saved = mActiveTriggerState;
        mActiveTriggerState = true;
        const DBError result = runtime->RunScriptTrigger(*this, entry.trigger);
        mActiveTriggerState = saved;
        return result;
    }
    return DBError();
}

DBError OVWindowModel::CallScriptTrigger(int32_t trigger, uint32_t, const LayoutObject* object) {
    const OVLayout* layout = GetLayout();
    const ScriptTrigger* definition =
        object ? object->GetScriptTrigger(trigger) : (layout ? layout->GetScriptTrigger(trigger) : nullptr);
    // While the window initialises or changes mode its triggers wait.
    if (!definition || HasTriggerFlag(kTriggersHeld)) return DBError();
    ScriptRuntimeBase* runtime = GetScriptRuntime();
    if (!runtime) return DBError(ScriptRuntimeBase::kStepNotAvailable);
    const bool saved = mActiveTriggerState;
    mActiveTriggerState = true;
    const DBError result = runtime->RunScriptTrigger(*this, *definition);
    mActiveTriggerState = saved;
    return result;
}

void OVWindowModel::OnRecordChange() {
    const DBRecordCursor* cursor = GetCursor();
    if (cursor)
        OnRowSelectionChange(0, 0, cursor->GetRowKey());
    else
        OnRowSelectionChange(0, 0, KNull);
}

} // namespace Quarn

namespace Quarn {

bool OVWindowModel::IsCommandEnabled(uint32_t command, bool) const {
    const DBRowSet* rows = GetRowSet();
    if (!IsInitialized() || !rows) return false;
    const bool browse = GetUserMode() == kBrowseMode;
    const bool hasRecord = GetCursor() && GetCursor()->IsValid();
    switch (command) {
    case 50157: // new record; in find mode a new, duplicated or deleted request
    case 50161:
    case 50158:
    case 50211:
        if (GetUserMode() == kFindMode) return true;
        return browse && (command == 50157 || hasRecord);
    case 50192:
    case 50209:
    case 50160: // revert record
    case 50224:
        return browse;
    case 50191: // delete, duplicate, omit the current record
    case 50235:
    case 50210:
    case 50162:
    case 50163: // omit several
        return browse && hasRecord;
    case 50195: { // relookup: the field being edited feeds a lookup
        const ActiveObjectBase* active = GetActiveObject();
        return browse && !rows->IsEmpty() && active && active->IsActive() && !active->GetPortalRow().GetValue() &&
               IsLookupMatchField(active->GetFieldSpec());
    }
    case 50172: // perform the requests, alone or on the found set
    case 50214:
    case 50215:
        return GetUserMode() == kFindMode;
    case 50159: // delete the found set
        return browse && !rows->IsEmpty();
    case 50199: { // view as table: the body's fields make the columns
        const OVLayout* layout = GetLayout();
        return (browse || GetUserMode() == kFindMode) && layout &&
               layout->GetPartList().FindPart(LayoutPart::kBodyPart) >= 0;
    }
    case 50213: // unsort
        return (browse || GetUserMode() == kPreviewMode) && rows->GetRowOrder() != 0;
    case 50190: // replace the contents of the field being edited
    case 50222: // sort by the active field, ascending and descending
    case 50223:
    case 50228: // find the records matching the field being edited: new, constrained, extended
    case 50229:
    case 50230: {
        const ActiveObjectBase* active = GetActiveObject();
        if (!browse || rows->IsEmpty() || !active || !active->IsActive() ||
            active->GetFieldSpec().GetFieldKey() == KTSerialKey<9>())
            return false;
        // Records are never ordered by a container's contents.
        const bool sort = command == 50222 || command == 50223;
        return !(sort && active->GetFieldDataType() == DBField::kDataContainer);
    }
    default:
        return true;
    }
}

} // namespace Quarn
