#include "entry/ActiveObject.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBValueListCatalog.h"
#include "definitions/OVFieldPopupMenu_Win.h"
#include "entry/ActiveObjectView.h"
#include "entry/ContextMenuHooks.h"
#include "entry/DocWindowKeys.h"
#include "entry/DropDownWindows.h"
#include "entry/EntryHost.h"
#include "entry/InputMethods.h"
#include "entry/ProActiveObjectHandler.h"
#include "entry/TextRulerState.h"
#include "layout/objects/ButtonLayoutObjectView.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "layout/window/DSDocWindow.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "platkit/XKeyDown.h"
#include "platkit/XSound.h"
#include "platkit/XText.h"
#include "ui/dialogs/FieldValidationHandler.h"
#include "ui/dialogs/RunningScript.h"
#include "viewkit/ViewEvent.h"

namespace {

using Quarn::LayoutObject;

/// The error that asks whether a changed record may be kept.
constexpr int32_t kRecordChangedError = 307;
/// The alert's answer that keeps the record being edited.
constexpr int32_t kKeepEditAnswer = 2;
/// The answer when the alert could not be shown.
constexpr int32_t kNoAlertAnswer = -1;
constexpr uint32_t kDeletePortalRowCommand = 50234;
/// Pending-update bit of the document window: record position and counts.
constexpr uint32_t kPendingRecordPosition = 0x200;
/// Field option: the field shows no list arrow, so its list opens on entry.
constexpr uint32_t kNoListArrowFlag = 1024;
/// How long a button pressed by a key keeps its pressed look.
constexpr double kPressedLookSeconds = 0.1;

/// How a kind's key handler answers: its own result, or consumed after the
/// menu bar was brought up to date.
enum class KeyResult : uint8_t { kHandlers, kConsumedAfterMenuRefresh };
struct KeyDispatch {
    int32_t kind;
    bool (ActiveObject::*handler)(const ViewEvent&);
    KeyResult result;
};

bool IsDeleteKey(const ViewEvent& event) {
    const XKeyDownType type = XGetKeyDownType(event);
    return type == kKeyBackspace || type == kKeyForwardDelete;
}

bool IsWindowFrozen() {
    const RunningScript* script = GetRunningScript();
    return script && script->IsWindowFrozen();
}

bool IsScriptRunning() {
    const Quarn::ScriptRuntimeBase* runtime = GetRunningScriptRuntime();
    return runtime && runtime->IsRunning();
}

} // namespace

// The dispatch of keys by kind; the handlers it names are the active object's own.
class ActiveObjectKeys {
public:
    static constexpr KeyDispatch kTable[] = {
        {Quarn::ActiveObjectBase::kTextKind, &ActiveObject::HandleTextKeyDown, KeyResult::kHandlers},
        {Quarn::ActiveObjectBase::kContainerKind, &ActiveObject::HandleContainerKeyDown,
         KeyResult::kConsumedAfterMenuRefresh},
        {Quarn::ActiveObjectBase::kInteractiveContainerKind, &ActiveObject::HandleContainerKeyDown,
         KeyResult::kConsumedAfterMenuRefresh},
        {Quarn::ActiveObjectBase::kOptionSetKind, &ActiveObject::HandleOptionSetKeyDown,
         KeyResult::kConsumedAfterMenuRefresh},
        {Quarn::ActiveObjectBase::kPopupMenuKind, &ActiveObject::HandlePopupMenuKeyDown,
         KeyResult::kConsumedAfterMenuRefresh},
        {Quarn::ActiveObjectBase::kPortalRowKind, &ActiveObject::HandlePortalRowKeyDown,
         KeyResult::kConsumedAfterMenuRefresh},
        {Quarn::ActiveObjectBase::kButtonKind, &ActiveObject::HandleButtonKeyDown, KeyResult::kHandlers},
        {Quarn::ActiveObjectBase::kPanelTabKind, &ActiveObject::HandlePanelTabKeyDown, KeyResult::kHandlers},
    };
};

ActiveObject::ActiveObject(Quarn::OVWindowModel& window)
    : DSActiveObjectBase(window),
      mDropDownMaker(&MakeDropDownWindow),
      mValidationHandler(std::make_unique<FieldValidationHandler>()) {}

ActiveObject::~ActiveObject() = default;

DSDocWindow* ActiveObject::GetDocWindow() const {
    return dynamic_cast<DSDocWindow*>(&GetWindow());
}

ActiveObjectView* ActiveObject::GetActiveObjectView() const {
    const DSDocWindow* window = GetDocWindow();
    return window ? dynamic_cast<ActiveObjectView*>(window->GetActiveObjectView()) : nullptr;
}

namespace {

// Only a layout with the text ruler, or a ruler still live, has a ruler to follow the field.
void RefreshTextRulerOf(DSDocWindow& window) {
    const Quarn::OVLayout* layout = window.GetLayout();
    if (window.IsTextRulerLive() || (layout && layout->HasLayoutFlag(Quarn::OVLayout::kTextRulerFlag)))
        (void)UpdateTextRulerState(window, false);
}

} // namespace

Quarn::DBError ActiveObject::EnterObject(const Quarn::KTAbstractKey& objectKey, int16_t repetition,
                                         const Quarn::KTAbstractKey& rowKey, uint32_t flags,
                                         const ViewEvent* event, bool& entered, int32_t styleState) {
    Quarn::KTSerialKey<9> key(objectKey);
    // A button bar is entered at its first segment that may be entered.
    const Quarn::OVLayout* layout = GetWindow().GetLayout();
    const LayoutObject* object = layout ? layout->GetObjectStore().Get(objectKey) : nullptr;
    if (object && object->GetType() == LayoutObject::kButtonBarObject) {
        for (const LayoutObject* segment : layout->GetObjectStore().GetChildren(objectKey)) {
            if (GetWindow().CanEnterObject(segment->GetKey())) {
                key = segment->GetKey();
                break;
            }
        }
    }
    // A tab or slide control is entered at the panel in front.
    if (object && (object->GetType() == LayoutObject::kTabControlObject ||
                   object->GetType() == LayoutObject::kSlideControlObject))
        if (const LayoutObject* front = layout->GetObjectStore().GetVisiblePanel(*object))
            key = front->GetKey();
    mRefocused = false;
    // A column's title is no entry of the record's field with its key: it is
    // left (naming the field) before the field is entered.
    if (IsActive() && IsColumnHeader())
        if (Quarn::DBError error = ExitObject(true); error.IsError()) return error;
    Quarn::DBError error =
        DSActiveObjectBase::EnterObject(key, repetition, rowKey, flags, event, entered, styleState);
    // The object entered already is only refocused: its views keep their style
    // (restyling them would ask for it to be entered again).
    if (error.IsError() || !entered || mRefocused) return error;
    DSDocWindow* window = GetDocWindow();
    if (!window) return error;
    ApplyInputMethodOfField(*window);
    // The formatting bar shows the look of the text entered.
    window->SetPendingUpdates(DSDocWindow::kPendingFormattingBar);
    RefreshTextRulerOf(*window);
    if (IsWindowFrozen()) {
        window->GetRefreshCoordinator().RequestActiveObjectRestyle();
    } else if (LayoutObjectRenderProxyManager* manager = window->GetRenderProxyManager()) {
        const Quarn::DBRecordCursor* cursor = GetCursor();
        manager->RestyleObjectForRecord(GetObjKey(), cursor ? cursor->GetRowKey() : Quarn::KTSerialKey<9>());
    }
    return error;
}

void ActiveObject::ApplyInputMethodOfField(DSDocWindow& window) {
    // A field that takes typing asks for its keyboard; one only looked at does not.
    const Quarn::FieldLayoutObject* field = GetFieldLayoutObj();
    if (!field || GetKind() != kTextKind || GetOwner() != kDataEntryOwner || HasFlag(kEditRefusedFlag)) return;
    const int32_t mode = field->GetInputMethodMode();
    if (mode == 0) return;
    std::string indexLanguage = Quarn::DBField::kDefaultIndexLanguage;
    const Quarn::DBFieldSpec definition = field->GetFieldSpec();
    if (Quarn::DBFieldCatalog* fields = definition.GetFieldCatalog(GetWindow().GetFileUser()))
        indexLanguage = Quarn::DBField(*fields, definition.GetFieldKey()).GetIndexLanguage();
    ApplyFieldInputMethod(window.GetInputMethodWindow(), mode, indexLanguage);
}

Quarn::DBError ActiveObject::EnterFirstField() {
    const int32_t error = GotoFirstField(GetWindow());
    return Quarn::DBError(error == kNoObjectToEnter ? 0 : error);
}

Quarn::DBError ActiveObject::BeginPlainTextEntry(int32_t owner, const Quarn::unistring& text) {
    if (!IsActive() || GetKind() != kTextKind) return Quarn::DBError(Quarn::DBError::kInvalidRequest);
    SetOwner(owner);
    if (Quarn::DBError error = SetText(text); error.IsError()) return error;
    // The text as it starts is no change of its own.
    SetDirty(false);
    ResetUndo();
    mTextSynced = false;
    return DoSelectAll();
}

Quarn::DBError ActiveObject::EndTextEntry(bool save) {
    if (GetOwner() != kTableViewOwner) return Quarn::DBError();
    DSDocWindow* window = GetDocWindow();
    return window ? window->RenameFieldFromColumnTitle(save) : Quarn::DBError();
}

void ActiveObject::OnSwitchPanel() {
    DSDocWindow* window = GetDocWindow();
    if (LayoutObjectRenderProxyManager* manager = window ? window->GetRenderProxyManager() : nullptr)
        manager->NotifyObjectBoundsChanged(GetSelectedPanelKey());
}

Quarn::DBError ActiveObject::ExitObject(bool save) {
    mRefocused = false;
    // A composition still open is part of what the user typed: it is
    // committed into the field before the field is left and saved.
    if (save && GetKind() == kTextKind)
        if (DSDocWindow* window = GetDocWindow()) window->CompleteInputComposition();

    const bool wasActive = IsActive();
    Quarn::DBError error;
    switch (GetOwner()) {
    case kDataEntryOwner:
        if (DSDocWindow* window = GetDocWindow()) window->SetPendingUpdates(kPendingRecordPosition);
        error = DSActiveObjectBase::ExitObject(save);
        break;
    case kWindowOwner:
    case kPlainTextOwner:
        error = EndTextEntry(true);
        if (!error.IsError()) error = DSActiveObjectBase::ExitObject(save);
        break;
    case kTableViewOwner:
        // The title names the field; it is never written into a record.
        error = EndTextEntry(save);
        if (!error.IsError()) error = DSActiveObjectBase::ExitObject(false);
        if (DSDocWindow* window = GetDocWindow(); window && !error.IsError())
            window->InvalidateColumnHeaders();
        break;
    default:
        error = DSActiveObjectBase::ExitObject(save);
        break;
    }
    if (!error.IsError() && !IsActive()) {
        if (ActiveObjectView* view = GetActiveObjectView()) view->DetachActiveView();
        if (DSDocWindow* window = GetDocWindow()) {
            // The formatting bar no longer shows the look of the text left.
            if (wasActive) window->SetPendingUpdates(DSDocWindow::kPendingFormattingBar);
            RefreshTextRulerOf(*window);
        }
    }
    return error;
}

void ActiveObject::OnSetupField(bool, const ViewEvent*, int32_t) {
    SetOptionFocusItem(0);
    // Typing ahead starts afresh in each field.
    mAutoCompletePending = mAutoCompleteShown = mExactValueMatch = false;
    mTypeAheadText.clear();
    const LayoutObject* object = GetLayoutObj();
    mRotation = object ? static_cast<int16_t>(object->GetRotation()) : 0;
    mBoundsFlag = false;
}

void ActiveObject::OnEnterField(bool, const ViewEvent* event) {
    DSDocWindow* window = GetDocWindow();
    switch (GetKind()) {
    case kTextKind:
        mDrawingByText = true;
        RevealAfterEnter(event);
        break;
    case kContainerKind:
    case kInteractiveContainerKind:
        if (!HasFlag(kInteractiveContentFlag) || HasFlag(kInteractiveChangedFlag)) RevealAfterEnter(event);
        break;
    case kOptionSetKind:
        RevealAfterEnter(event);
        if (!(event && event->kind == ViewEvent::Kind::MouseDown)) SetOptionFocusItem(1);
        break;
    case kPopupMenuKind: {
        mFieldPopupMenu = std::make_unique<OVFieldPopupMenu_Win>(GetLayoutObjBounds(), GetWindow().GetScaleFactor());
        RevealAfterEnter(event);
        break;
    }
    default:
        break;
    }
    // Lists, pop-up menus and calendars without their arrow open by themselves,
    // at the next idle pass.
    const LayoutObject* object = GetLayoutObj();
    if (window && window->IsFrontWindow() && object && !object->HasFlag(kNoListArrowFlag) && IsActive()) {
        const int32_t display = Quarn::FieldLayoutObject::DisplayTypeOf(*object);
        if (display == Quarn::FieldLayoutObject::kDropDownList ||
            display == Quarn::FieldLayoutObject::kPopUpMenu ||
            display == Quarn::FieldLayoutObject::kDropDownCalendar)
            SetFlag(kOpenDropDownAtIdleFlag, true);
    }
    if (window) window->InvalidateStatusArea();
}

void ActiveObject::OnExitField() {
    const Quarn::KTSerialKey<9> objectKey = GetObjKey();
    DSDocWindow* docWindow = GetDocWindow();
    const bool findMode = docWindow && docWindow->GetUserMode() == Quarn::DataEntryView::kFindMode;
    if (GetKind() == kTextKind) {
        CloseDropDown(false, false);
        if (DSDocWindow* window = GetDocWindow()) window->GetRefreshCoordinator().RequestCurrentRowRefresh();
        mDrawingByText = false;
    } else if (GetKind() == kContainerKind && HasFlag(kContainerDisplayFlag)) {
        Invalidate();
    }
    mFieldPopupMenu.reset();
    ResetState(kExitedKind);
    // A criterion lives in the request, not in a record: no record change
    // tells the field's views, so they are told here that what they show
    // changed (an empty field shows the find badge, one with a criterion not).
    if (findMode)
        if (LayoutObjectRenderProxyManager* manager = docWindow->GetRenderProxyManager())
            manager->RefreshObjectData(objectKey);
}

bool ActiveObject::OnEnterButton(bool, const ViewEvent* event) {
    // A click runs the button; it does not stay entered.
    if (event && event->kind == ViewEvent::Kind::MouseDown) {
        ResetState(kExitedKind);
        return false;
    }
    SetupBounds();
    RevealActiveObject(false, false);
    Invalidate();
    return true;
}

void ActiveObject::OnSetupPortal(double scale) {
    DSActiveObjectBase::OnSetupPortal(scale);
    const LayoutObject* portal = GetLayoutObj();
    mPortalScrolls = portal && portal->HasFlag(1);
}

void ActiveObject::OnExitPortal() {
    if (IsPortalSelected()) Invalidate();
    mPortalScrolls = false;
    if (DSDocWindow* window = GetDocWindow()) window->GetRefreshCoordinator().Flush(true);
}

void ActiveObject::OnRefocusObject(const ViewEvent*) {
    mRefocused = true;
}

void ActiveObject::HandleError(const Quarn::DBError& error) {
    if (error.GetError() != kRecordChangedError) {
        DSActiveObjectBase::HandleError(error);
        return;
    }
    const int32_t answer = GetWindow().GetSession().ConfirmAction(error);
    // Without an answer (no alert could be shown) the user's edit stays.
    if (answer == kKeepEditAnswer || answer == kNoAlertAnswer) return;
    (void)GetWindow().Abort();
}

Quarn::DataEntryValidationHandler* ActiveObject::GetValidationHandler(int32_t level, int32_t options) {
    // No spelling pass runs over field text here, so the user can always be asked.
    mValidationHandler->Reset(true, level, options, 0, &GetWindow());
    return mValidationHandler.get();
}

bool ActiveObject::AcceptClickInText(bool entering) {
    FinishInput();
    if (mText) mText->FinishInput();
    return !(entering && !mRefocused && GetSelectAllOnEntry());
}

void ActiveObject::RevealActiveObject(bool scrollNow, bool b) {
    ActiveObjectView* view = GetActiveObjectView();
    if (scrollNow && !IsWindowFrozen() && view) {
        view->RevealActiveView(!b);
        return;
    }
    if (DSDocWindow* window = GetDocWindow()) window->GetRefreshCoordinator().RequestRevealCurrentRow();
}

void ActiveObject::RevealAfterEnter(const ViewEvent* event) {
    if (event && event->kind == ViewEvent::Kind::MouseDown && !IsRotated()) return;
    RevealActiveObject(false, IsScriptRunning());
}

void ActiveObject::SetFocused(bool focused) {
    DSActiveObjectBase::SetFocused(focused);
}

bool ActiveObject::HandlePortalRowKeyDown(const ViewEvent& event) {
    if (!IsDeleteKey(event)) return false;
    const bool confirm = (event.modifiers & ViewEvent::kShift) == 0;
    EntryHost* host = GetEntryHost();
    return host && host->PerformWindowCommand(&GetWindow(), kDeletePortalRowCommand, 0, confirm ? 1 : 0);
}

bool ActiveObject::HandleButtonKeyDown(const ViewEvent& event) {
    const XKeyDownType key = XGetKeyDownType(event);
    if (key != kKeyReturn && key != kKeySpace) {
        XSound::SysBeep(1);
        return false;
    }
    ActiveObjectView* host = GetActiveObjectView();
    PressButtonView(host ? host->GetActiveView() : nullptr);
    return true;
}

void ActiveObject::PressButtonView(LayoutObjectView* view) {
    if (!view) return;
    const ViewID id = view->ID();
    IView::PostMessage(id, nullptr, LayoutObjectRenderProxyManager::kPressedOnMessage, 0);
    const ActiveObjectView* activeView = GetActiveObjectView();
    ProActiveObjectHandler* handler = activeView ? &activeView->GetHandler() : nullptr;
    const LayoutObject* object = GetLayoutObj();
    if (object && object->GetType() == LayoutObject::kPopoverButtonObject) {
        // The popover's view opens it through the engine, and holds the open
        // back while a trigger's script is under way.
        if (auto* button = dynamic_cast<ButtonLayoutObjectView*>(view)) (void)button->OpenPopover();
    } else if (handler && object) {
        (void)handler->PerformButtonAction(*object);
    }
    IView::PostMessage(id, nullptr, LayoutObjectRenderProxyManager::kPressedOffMessage, 0, kPressedLookSeconds);
}

bool ActiveObject::HandleKeyDown(const ViewEvent& event) {
    if (HandleDocWindowKeyDown(*this, event)) return true;
    for (const KeyDispatch& entry : ActiveObjectKeys::kTable) {
        if (entry.kind != GetKind()) continue;
        if (entry.kind == kButtonKind) {
            const LayoutObject* object = GetLayoutObj();
            const Quarn::OVLayout* layout = GetWindow().GetLayout();
            const LayoutObject* parent =
                object && layout ? layout->GetObjectStore().Get(object->GetParentKey()) : nullptr;
            if (parent && parent->GetType() == LayoutObject::kButtonBarObject)
                return HandleButtonBarKeyDown(event);
        }
        const bool handled = (this->*entry.handler)(event);
        if (entry.result == KeyResult::kHandlers) return handled;
        if (EntryHost* host = GetEntryHost()) host->RefreshMenuBar(&GetWindow());
        return true;
    }
    return false;
}

void ActiveObject::ShowFieldContextMenu(Quarn::CoordPoint point) {
    auto* window = dynamic_cast<DSDocWindow*>(&GetWindow());
    if (window && IsActive() && GetContextMenuHooks().fieldMenu) GetContextMenuHooks().fieldMenu(*window, point);
}
