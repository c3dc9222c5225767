#include "entry/ActiveObject.h"

#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "layout/window/DSDocWindow.h"
#include "ovengine/OVFileUser.h"
#include "platkit/XKeyDown.h"
#include "platkit/XScrap.h"
#include "platkit/XSound.h"
#include "platkit/XURL.h"
#include "sessionbus/DesktopLaunch.h"
#include "ui/dialogs/AppAddresses.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/ErrorReporting.h"
#include "viewkit/ViewEvent.h"
#include "web/ContainerDataAccessor.h"

#include <cstdlib>

using Quarn::DBError;
using Quarn::unistring;
using SessionBus::OpenURLSafely;

namespace {

/// A column's name holds at most this many characters.
constexpr size_t kColumnNameLimit = 100;
constexpr int32_t kTextTooLong = 3951;
/// Data cannot be inserted into a column's name.
constexpr int32_t kNotForColumnHeader = 102;
/// Nothing of the kind can be done here (no external-object instance, nothing to open).
constexpr int32_t kNotAvailable = 3;
constexpr int32_t kUserCancel = 1;

constexpr uint32_t kOpenURLCommand = 49170;
constexpr uint32_t kPlaySoundCommand = 49251;
constexpr uint32_t kRefreshContainerCommand = 49253;

/// The question before an address of the program's own that runs a script.
constexpr int kRunScriptQuestionText = 1961;
constexpr int kOKCancelAlert = 10001;

bool IsContainer(int32_t kind) {
    return kind == ActiveObject::kContainerKind || kind == ActiveObject::kInteractiveContainerKind;
}

/// Clipboard text made fit for a column's name: one line, no tabs, no styles.
unistring AsColumnName(const unistring& text) {
    unistring name;
    name.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue; // one break, one space
        const bool lineBreak = c == u'\r' || c == u'\n' || c == u'\u2028' || c == u'\u2029';
        name.push_back(c == u'\t' || lineBreak ? u' ' : c);
    }
    return name;
}

} // namespace

Quarn::DBError ActiveObject::BeginModify() {
    const bool outermost = GetModifyDepth() == 0;
    const DBError error = DSActiveObjectBase::BeginModify();
    if (error.IsError() || !outermost) return error;
    if (GetKind() == kTextKind) {
        SetDrawingEnabled(false);
    } else if (IsContainer(GetKind())) {
        if (GetKind() == kContainerKind && HasFlag(kContainerDisplayFlag)) Invalidate();
        PushCursor(kWaitCursor);
    }
    return error;
}

Quarn::DBError ActiveObject::BeginModify(int32_t undoOperation) {
    if (GetModifyDepth() == 0) {
        ResetTextUndo(undoOperation);
        mHasUndoData = IsContainer(GetKind());
        if (mHasUndoData) {
            mUndoData = GetData();
            mUndoDataSequence = GetTextSequence();
        }
    }
    return BeginModify();
}

Quarn::DBError ActiveObject::EndModify() {
    const DBError error = DSActiveObjectBase::EndModify();
    if (GetModifyDepth() > 0) return error;
    if (GetKind() == kTextKind) {
        SetDrawingEnabled(true);
    } else if (IsContainer(GetKind())) {
        RevealActiveObject(false, false);
        Invalidate();
        RefreshObjectData();
        PopCursor();
    }
    return error;
}

void ActiveObject::RefreshObjectData() {
    DSDocWindow* window = GetDocWindow();
    if (window && IsColumnHeader()) {
        window->InvalidateColumnHeaders();
        return;
    }
    LayoutObjectRenderProxyManager* manager = window ? window->GetRenderProxyManager() : nullptr;
    if (manager) manager->RefreshObjectData(GetObjKey());
}

Quarn::DBError ActiveObject::DeleteSelection() {
    switch (GetKind()) {
    case kExternalKind: {
        // The external object's own delete: without its instance nothing is deleted.
        const DBError error(kNotAvailable);
        HandleError(error);
        return error;
    }
    case kInteractiveContainerKind: {
        if (GetData().IsEmpty()) return DBError();
        // A delete that failed is told, not dropped: the content is still there.
        const DBError error = SetContainerData(Quarn::DBData());
        if (error.IsError()) HandleError(error);
        return error;
    }
    default: {
        const DBError error = DSActiveObjectBase::DeleteSelection();
        RefreshObjectData();
        return error;
    }
    }
}

Quarn::DBError ActiveObject::DoUndo() {
    if (IsContainer(GetKind())) {
        // Only the step the value was kept for: a later reset began another.
        if (!mHasUndoData || mUndoDataSequence != GetTextSequence() || !CanUndo()) return DBError();
        const Quarn::DBData before = mUndoData;
        mUndoData = GetData();
        const DBError error = SetContainerData(before);
        if (!error.IsError()) SetUndone(!IsUndone());
        return error;
    }
    const DBError error = DSActiveObjectBase::DoUndo();
    RefreshObjectData();
    return error;
}

Quarn::DBError ActiveObject::DoCut() {
    // The external object cuts for itself and its answer is the result; there
    // is no instance to answer here.
    if (GetKind() == kExternalKind) return DBError(kNotAvailable);
    const DBError error = DSActiveObjectBase::DoCut();
    if (GetKind() != kInteractiveContainerKind) RefreshObjectData();
    return error;
}

Quarn::DBError ActiveObject::DoCopy() {
    if (IsContainer(GetKind())) {
        if (GetData().IsEmpty()) return DBError();
        Quarn::DBData data = GetData();
        return ContainerDataAccessor(data, GetCursor()).CopyToClipboard();
    }
    if (GetKind() == kExternalKind) return DBError(kNotAvailable);
    return DSActiveObjectBase::DoCopy();
}

Quarn::DBError ActiveObject::DoPaste(bool plain, bool findRequest) {
    if (IsContainer(GetKind())) {
        // The content before the paste is kept, so that Undo Paste takes the
        // picture out again as it takes pasted text out.
        DBError error = BeginModify(kUndoPasting);
        if (error.IsError()) return error;
        Quarn::DBData data = GetData();
        error =
            ContainerDataAccessor(data, GetCursor()).PasteFromClipboard(GetWindow(), &GetFieldSpec());
        if (!error.IsError()) error = SetContainerData(data);
        const DBError ended = EndModify();
        return error.IsError() ? error : ended;
    }
    if (GetKind() == kExternalKind) return DBError(kNotAvailable);
    if (!IsColumnHeader()) {
        const DBError error = DSActiveObjectBase::DoPaste(plain, findRequest);
        RefreshObjectData();
        return error;
    }
    unistring text;
    if (!XScrap::GetText(text)) return DBError();
    const unistring name = AsColumnName(text);
    const size_t selected = size_t(std::abs(GetSelectionEnd() - GetSelectionStart()));
    if (name.size() + GetTextObj().size() - selected > kColumnNameLimit) {
        SetAlertParams(unistring::FromNumber(int64_t(kColumnNameLimit)));
        return DBError(kTextTooLong);
    }
    const DBError error = DSActiveObjectBase::InsertData(name);
    RefreshObjectData();
    return error;
}

Quarn::DBError ActiveObject::DoSelectAll() {
    if (IsContainer(GetKind())) return OpenContainerContent(false);
    if (GetKind() == kExternalKind) return DBError(kNotAvailable);
    return DSActiveObjectBase::DoSelectAll();
}

Quarn::DBError ActiveObject::InsertData(const unistring& text) {
    if (IsColumnHeader()) return DBError(kNotForColumnHeader);
    return DSActiveObjectBase::InsertData(text);
}

Quarn::DBError ActiveObject::OpenContainerContent(bool) {
    Quarn::DBData data = GetData();
    ContainerDataAccessor accessor(data, GetCursor());
    if (!accessor.IsOpenableFileReference(GetWindow())) return DBError();
    return accessor.OpenFileReference(GetWindow());
}

bool ActiveObject::HandleContainerKeyDown(const ViewEvent& event) {
    RevealActiveObject(false, false);
    switch (XGetKeyDownType(event)) {
    case kKeyForwardDelete:
    case kKeyBackspace:
        (void)DeleteSelection();
        return true;
    case kKeySpace:
        (void)OpenContainerContent((event.modifiers & ViewEvent::kAlt) != 0);
        return true;
    default:
        XSound::SysBeep(1);
        return true;
    }
}

bool ActiveObject::FindURLInField(unistring& url) const {
    if (GetKind() != kTextKind || GetFieldDataType() != Quarn::DBField::kDataText) return false;
    return XFindURL(GetTextObj(), url);
}

Quarn::DBError ActiveObject::DoCommand(uint32_t command) {
    switch (command) {
    case kOpenURLCommand: {
        unistring url;
        if (!FindURLInField(url)) return DBError();
        const XURLParser parser(url);
        if (parser.IsOwnProtocol()) {
            // An address of ours may run a script of the file it names: only
            // when the user says so.
            if (parser.NamesScript()) {
                SetAlertMessageWithParam(329, kRunScriptQuestionText, url);
                if (COVAlert::Show(kOKCancelAlert, 2) != 1) return DBError(kUserCancel);
            }
            return OpenAppAddress(url);
        }
        // A web address must name a host ("http:\\server" names none); a file
        // address goes as it is. The desktop's own handler opens either, never a shell.
        const bool web = parser.GetProtocol() == u"file" || parser.MaySend();
        if (web && OpenURLSafely(url)) return DBError();
        return DBError(kNotAvailable);
    }
    case kPlaySoundCommand:
        return IsContainer(GetKind()) ? PlayContainerSound() : DBError();
    case kRefreshContainerCommand:
        if (GetKind() == kContainerKind && HasFlag(kContainerDisplayFlag)) {
            if (DSDocWindow* window = GetDocWindow()) window->GetRefreshCoordinator().RequestFullRefresh();
        }
        return DBError();
    default:
        return DBError();
    }
}

bool ActiveObject::UpdateCommand(uint32_t command) const {
    switch (command) {
    case kOpenURLCommand: {
        unistring url;
        return FindURLInField(url);
    }
    case kPlaySoundCommand:
        // Opening a referenced file comes with the container commands.
        return false;
    case kRefreshContainerCommand:
        return IsContainer(GetKind()) && HasFlag(kContainerDisplayFlag);
    default:
        return false;
    }
}

Quarn::DBError ActiveObject::PlayContainerSound() {
    // Containers hold no sound stream yet ("snd "): there is nothing to play.
    return DBError();
}
